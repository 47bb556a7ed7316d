"""The service under a few minutes of mixed requests while installs land in
its folder from another process: no answer but 200, every worker on the new
data set after each install, the installs all seen, and memory flat.

    soak_test.py --build BUILD_DIR --source SOURCE_DIR [--seconds N] [--sanitized]
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_test  # noqa: E402 - the install helpers
from server_support import Client, Server, fetch_schemas  # noqa: E402

NAMES = ('Dumfries Castle Street', 'Dumfries Queen Street')


def requests():
    """The mix: every validation route, the branch routes and the operation
    routes, with good and bad inputs (bad inputs still answer 200)."""
    return [
        ('POST', '/v1/accounts/validate', {'sortCode': '08-99-99', 'accountNo': '66374958'}),
        ('POST', '/v1/accounts/validate', {'sortCode': '089999', 'accountNo': '66374959'}),
        ('POST', '/v1/accounts/validate', {'sortCode': '053006', 'accountNo': '12345602', 'rollNumber': 'ABC'}),
        ('GET', '/v1/accounts/validate?' + urllib.parse.urlencode({'sortCode': '107999', 'accountNo': '88837491'}),
         None),
        ('POST', '/v1/ibans/validate', {'iban': 'GB63 VXDB 0899 9966 3749 58'}),
        ('POST', '/v1/ibans/validate', {'iban': 'DE89 3704 0044 0532 0130 00'}),
        ('POST', '/v1/cards/validate', {'cardNumber': '4111 1111 1111 1111'}),
        ('POST', '/v1/cards/validate', {'cardNumber': '4111111111111112', 'expiry': '01/20'}),
        ('POST', '/v1/accounts/validate-batch', [{'sortCode': '089999', 'accountNo': '66374958'}] * 50),
        ('GET', '/v1/branches/086060', None),
        ('GET', '/v1/branches?q=Leeds', None),
        ('GET', '/v1/branches?q=Northern%20Example&limit=100', None),
        ('GET', '/v1/records/2', None),
        ('GET', '/v1/redirects/040071', None),
        ('GET', '/readyz', None),
        ('GET', '/healthz', None),
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', required=True)
    parser.add_argument('--source', required=True)
    parser.add_argument('--seconds', type=float, default=float(os.environ.get('QEV_SOAK_SECONDS', 90)))
    parser.add_argument('--sanitized', action='store_true')
    args = parser.parse_args()
    server_test.ARGS = args
    work = tempfile.mkdtemp()
    try:
        return soak(args, work)
    finally:
        shutil.rmtree(work)


def soak(args, work):
    folder = os.path.join(work, 'data') + '/'
    server_test.copy_sample(folder)
    env = dict(os.environ)
    # Under AddressSanitizer freed memory waits in a quarantine: keep it small,
    # so that what is measured is what the service holds.
    env['ASAN_OPTIONS'] = env.get('ASAN_OPTIONS', '') + ':quarantine_size_mb=8:detect_leaks=1'
    server = Server(server_test.server_binary(), folder, '--threads', '4', '--access-log', 'off', env=env)
    schemas = fetch_schemas(server.port)
    stop = threading.Event()
    counts, failures = [0], []
    lock = threading.Lock()

    def client_loop(seed):
        c = Client(server.port, schemas=schemas)
        mix = requests()
        i = seed
        while not stop.is_set():
            method, target, body = mix[i % len(mix)]
            i += 1
            try:
                a = c.request(method, target, body=body)
                if a.status != 200:
                    failures.append((method, target, a.status, a.body[:300]))
            except Exception as e:  # noqa: BLE001 - every failure is reported
                failures.append((method, target, repr(e)))
            with lock:
                counts[0] += 1
        c.close()

    installs = [0]

    def installer():
        release = 1
        c = Client(server.port, schemas=schemas)
        while not stop.wait(5):
            name = NAMES[(release - 1) % 2]
            package = server_test.make_package(work, release, name)
            server_test.install(folder, package)
            os.remove(package)
            installs[0] += 1
            # The next request of every worker answers from the new set.
            for _ in range(8):
                got = c.get('/v1/branches/040043').json()['branchName']
                if got != name:
                    failures.append(('install %d' % release, got, name))
            release += 1
        c.close()

    samples = []
    threads = [threading.Thread(target=client_loop, args=(k * 3,)) for k in range(6)]
    threads.append(threading.Thread(target=installer))
    start = time.monotonic()
    for t in threads:
        t.start()
    while time.monotonic() - start < args.seconds and not failures:
        time.sleep(1)
        samples.append(server.rss_kib())
    stop.set()
    for t in threads:
        t.join(60)
    c = Client(server.port)
    ready = c.get('/readyz').json()
    c.close()
    code = server.stop()
    print('%d requests in %.0f s, %d installs, installs seen %d, RSS KiB from %d to %d (max %d)' % (
        counts[0], time.monotonic() - start, installs[0], ready['installsSeen'], samples[0], samples[-1],
        max(samples)))
    ok = True
    if failures:
        print('failures:', json.dumps([list(map(str, f)) for f in failures[:10]], indent=1))
        ok = False
    if code != 0:
        print('the server exited with', code)
        ok = False
    if installs[0] < 2 or ready['installsSeen'] != installs[0]:
        print('installs: %d done, %d seen' % (installs[0], ready['installsSeen']))
        ok = False
    # Flat memory: the last quarter's median against the second quarter's.
    quarter = max(1, len(samples) // 4)
    early = statistics.median(samples[quarter:2 * quarter] or samples)
    late = statistics.median(samples[-quarter:])
    allowed = max(16 * 1024 if args.sanitized else 8 * 1024, early * 0.15)
    if late - early > allowed:
        print('memory grew: %d KiB to %d KiB' % (early, late))
        ok = False
    print('passed' if ok else 'FAILED')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
