"""qevbank-server end to end: the real service on an ephemeral port of
127.0.0.1, spoken to over sockets by an ordinary HTTP client (http.client,
and raw sockets where a client would not misbehave), every answer checked
against its route's schema in /openapi.json.

    server_test.py --build BUILD_DIR --source SOURCE_DIR [unittest options]
"""
import argparse
import http.client
import json
import os
import shutil
import socket
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from server_support import Client, Server, as_cell, camel, case_input, fetch_schemas, read_table

ARGS = None


def server_binary():
    return os.path.join(ARGS.build, 'tools', 'server', 'qevbank-server')


def sample():
    return os.path.join(ARGS.build, 'sample') + '/'


def cases(name):
    return read_table(os.path.join(ARGS.source, 'tests', 'cases', name))


def quote(text):
    return urllib.parse.quote(text, safe='')


def raw_exchange(port, data, wait=5.0, pause=None):
    """Sends raw bytes and reads until the server closes or `wait` passes."""
    s = socket.create_connection(('127.0.0.1', port), timeout=wait)
    try:
        s.sendall(data)
        if pause:
            pause(s)
        out = b''
        while True:
            try:
                chunk = s.recv(65536)
            except (socket.timeout, ConnectionResetError):
                break
            if not chunk:
                break
            out += chunk
        return out
    finally:
        s.close()


def status_of(raw):
    line = raw.split(b'\r\n', 1)[0].decode()
    return int(line.split()[1]) if line.startswith('HTTP/1.1 ') else None


def json_body(raw):
    return json.loads(raw.split(b'\r\n\r\n', 1)[1])


class ServedTest(unittest.TestCase):
    """A server for the class, and a checked client on it."""
    extra = ('--threads', '4')

    @classmethod
    def setUpClass(cls):
        cls.server = Server(server_binary(), sample(), *cls.extra)
        cls.schemas = fetch_schemas(cls.server.port)

    @classmethod
    def tearDownClass(cls):
        code = cls.server.stop()
        assert code == 0, (code, ''.join(cls.server.stderr_lines[-30:]))

    def setUp(self):
        self.client = Client(self.server.port, schemas=self.schemas)

    def tearDown(self):
        self.client.close()

    def problem(self, answer, status, kind, field=None):
        self.assertEqual(answer.status, status, answer.body)
        self.assertTrue(answer.type.startswith('application/problem+json'), answer.type)
        p = answer.json()
        self.assertEqual(p['type'], 'urn:qevbank:problem:' + kind, p)
        self.assertEqual(p['status'], status)
        if field is not None:
            self.assertEqual(p.get('field'), field, p)
        return p


class SharedCases(ServedTest):
    """Every route on the shared table of cases: the answers of the bindings."""

    def expect_account(self, row, answer, columns):
        self.assertEqual(answer.status, 200, (row['why'], answer.body))
        got = answer.json()
        for column in columns:
            self.assertEqual(as_cell(got[camel(column)]), row[column], '%s: %s' % (row['why'], column))

    def test_accounts_by_post_and_get(self):
        rows = cases('accounts.tsv')
        self.assertGreater(len(rows), 30)
        columns = [c for c in rows[0] if c not in ('why', 'sort_code', 'account_no', 'roll_number', 'iban')]
        for row in rows:
            given = {'sortCode': case_input(row['sort_code']), 'accountNo': case_input(row['account_no']),
                     'rollNumber': case_input(row['roll_number']), 'iban': case_input(row['iban'])}
            self.expect_account(row, self.client.post('/v1/accounts/validate', given), columns)
            query = urllib.parse.urlencode(given)
            self.expect_account(row, self.client.get('/v1/accounts/validate?' + query), columns)

    def test_ibans(self):
        rows = cases('ibans.tsv')
        columns = [c for c in rows[0] if c not in ('why', 'iban')]
        for row in rows:
            answer = self.client.post('/v1/ibans/validate', {'iban': case_input(row['iban'])})
            self.expect_account(row, answer, columns)

    def test_cards(self):
        rows = cases('cards.tsv')
        columns = [c for c in rows[0] if c not in ('why', 'card_number', 'expiry', 'number_tests')]
        for row in rows:
            body = {'cardNumber': case_input(row['card_number']), 'expiry': case_input(row['expiry']),
                    'noNumberTests': row['number_tests'] == 'no'}
            self.expect_account(row, self.client.post('/v1/cards/validate', body), columns)

    def test_searches(self):
        for row in cases('searches.tsv'):
            params = [('limit', row['limit'])]
            if row['lookup']:
                params.append(('q', case_input(row['lookup'])))
            for part in filter(None, row['fields'].split(';')):
                name, value = part.split('=', 1)
                params.append((camel(name), case_input(value)))
            if row['flags']:
                params.append(('flags', row['flags']))
            answer = self.client.get('/v1/branches?' + urllib.parse.urlencode(params))
            if row['error']:
                p = self.problem(answer, 400, 'refused', 'q')
                self.assertEqual(p['resultName'], row['error'], row['why'])
                continue
            self.assertEqual(answer.status, 200, (row['why'], answer.body))
            found = answer.json()['branches']
            self.assertEqual(str(len(found)), row['count'], row['why'])
            self.assertEqual(' '.join(b['sortCode'] for b in found), row['sort_codes'], row['why'])

    def test_branches(self):
        answers = {}
        for row in cases('branches.tsv'):
            key = case_input(row['key'])
            target = ('/v1/branches/' if row['by'] == 'sort_code' else '/v1/records/') + quote(key)
            if target not in answers:
                answers[target] = self.client.get(target)
            answer = answers[target]
            if row['value'] == '<null>':
                self.assertIn(answer.status, (400, 404), row['why'])
                self.assertTrue(answer.type.startswith('application/problem+json'))
                continue
            self.assertEqual(answer.status, 200, (row['why'], answer.body))
            branch = answer.json()
            column = row['column']
            group = next((g for g in ('chaps_euro', 'bacs', 'chaps', 'cccc', 'fps') if column.startswith(g + '_')),
                         None)
            value = branch[camel(group)][camel(column[len(group) + 1:])] if group else branch[camel(column)]
            self.assertEqual(as_cell(value), row['value'], '%s: %s' % (row['why'], column))

    def test_redirects(self):
        for row in cases('redirects.tsv'):
            answer = self.client.get('/v1/redirects/' + quote(case_input(row['sort_code'])))
            if row['error']:
                p = self.problem(answer, 400, 'refused', 'sortCode')
                self.assertEqual(p['resultName'], row['error'], row['why'])
                continue
            self.assertEqual(answer.status, 200, row['why'])
            self.assertEqual(' '.join(answer.json()['redirects']), row['targets'], row['why'])

    def test_published_modulus_cases_as_json_and_csv_batches(self):
        rows = read_table(os.path.join(ARGS.source, 'data', 'reference', 'modulus', 'published_cases.tsv'))
        self.assertEqual(len(rows), 34)
        body = [{'sortCode': r['sortcode'], 'accountNo': r['account']} for r in rows]
        csv = 'sortcode,account\r\n' + ''.join('%s,%s\r\n' % (r['sortcode'], r['account']) for r in rows)
        for answer in (self.client.post('/v1/accounts/validate-batch', body),
                       self.client.post('/v1/accounts/validate-batch', csv, content_type='text/csv')):
            self.assertEqual(answer.status, 200, answer.body)
            self.assertEqual(answer.headers.get('Transfer-Encoding'), 'chunked')
            got = answer.json()
            self.assertEqual(len(got), len(rows))
            for r, a in zip(rows, got):
                valid = r['expected'] == 'valid'
                self.assertEqual(a['result'], 0 if valid else -14, r['what it tests'])
                self.assertEqual(a['reason'], None if valid else 'account_no_check', r['what it tests'])

    def test_batch_answers_as_single_validations_do(self):
        rows = cases('accounts.tsv')
        body = [{'sortCode': case_input(r['sort_code']), 'accountNo': case_input(r['account_no']),
                 'rollNumber': case_input(r['roll_number']), 'iban': case_input(r['iban'])} for r in rows]
        batch = self.client.post('/v1/accounts/validate-batch', body * 40).json()
        self.assertEqual(len(batch), len(rows) * 40)
        singles = [self.client.post('/v1/accounts/validate', b).json() for b in body]
        self.assertEqual(batch, singles * 40)

    def test_registry_iban_examples(self):
        rows = read_table(os.path.join(ARGS.source, 'data', 'reference', 'iban', 'countries.tsv'))
        for r in rows:
            if r['country_code'] in ('GB', 'IE'):
                continue  # they name accounts of banks the sample lacks
            got = self.client.post('/v1/ibans/validate', {'iban': r['example_iban']}).json()
            self.assertEqual(got['result'], 0, r['example_iban'])
            self.assertEqual(got['countryName'], r['country_name'])

    def test_operation_routes(self):
        self.assertEqual(self.client.get('/healthz').json(), {'status': 'ok'})
        ready = self.client.get('/readyz')
        self.assertEqual(ready.status, 200)
        self.assertEqual(ready.json()['status'], 'ready')
        self.assertGreater(ready.json()['branches'], 100)
        doc = self.client.get('/openapi.json').json()
        self.assertEqual(doc['openapi'], '3.1.0')
        answer = self.client.get('/metrics')
        self.assertEqual(answer.status, 200)
        self.assertTrue(answer.type.startswith('text/plain'))
        text = answer.body.decode()
        self.assertIn('qevbank_http_requests_total{route="/healthz",status="200"}', text)
        self.assertIn('qevbank_http_request_duration_seconds_bucket{route="/readyz",le="+Inf"}', text)
        self.assertIn('qevbank_data_release 0', text)
        self.assertIn('qevbank_data_installs_seen_total 0', text)


class Problems(ServedTest):
    """Each kind of bad input gets its status and a problem that names the field."""
    extra = ('--threads', '2', '--max-body', '4096', '--max-batch-rows', '5', '--request-timeout', '1',
             '--max-connections', '6')

    def test_bodies(self):
        post = self.client.post
        route = '/v1/accounts/validate'
        self.problem(post(route, '{"sortCode": "089999", '), 400, 'malformed-json')
        self.problem(post(route, b'{"sortCode": "\xff", "accountNo": "1"}'), 400, 'malformed-json')
        self.problem(post(route, ''), 400, 'malformed-json')
        self.problem(post(route, '[1]'), 400, 'invalid-field', '')
        self.problem(post(route, {'sortCode': 89999, 'accountNo': '66374958'}), 400, 'invalid-field', '/sortCode')
        self.problem(post(route, {'sortCode': '089999', 'accountNo': ['66374958']}), 400, 'invalid-field',
                     '/accountNo')
        self.problem(post(route, {'sortCode': '089999', 'accountNo': '1', 'flags': 1.5}), 400, 'invalid-field',
                     '/flags')
        self.problem(post(route, {'sortCode': '089999', 'accountNo': '1', 'flags': -1}), 400, 'invalid-field',
                     '/flags')
        self.problem(post(route, {'sortCode': '0' * 256, 'accountNo': '66374958'}), 400, 'invalid-field',
                     '/sortCode')
        self.problem(post(route, {'sortCode': '08\u000099', 'accountNo': '66374958'}), 400, 'invalid-field',
                     '/sortCode')
        p = self.problem(post(route, {'sortCode': '089999', 'accountNo': '1', 'colour': 'red'}), 400,
                         'unknown-field', '/colour')
        self.assertIn('sortCode', p['detail'])
        self.problem(post(route, {'sortCode': '089999'}), 400, 'missing-field', '/accountNo')
        self.problem(post(route, '{"sortCode":"089999","sortCode":"089999","accountNo":"1"}'), 400, 'invalid-field',
                     '/sortCode')
        self.problem(post(route, {'sortCode': '089999', 'accountNo': '1', 'accountNumber': '1'}), 400,
                     'invalid-field', '/accountNo')
        self.problem(post(route, '[' * 3000), 400, 'invalid-field', '')
        self.problem(post(route, {'sortCode': '089999', 'accountNo': '1'}, content_type='text/plain'), 415,
                     'unsupported-media-type', 'Content-Type')
        self.problem(post(route, {'sortCode': '089999', 'accountNo': 'x' * 5000}), 413, 'body-too-large')
        # "accountNumber" is taken for the library's accountNo, as an alias.
        same = post(route, {'sortCode': '089999', 'accountNumber': '66374958'})
        self.assertEqual(same.json()['result'], 0)
        self.problem(post('/v1/cards/validate', {'expiry': '12/30'}), 400, 'missing-field', '/cardNumber')
        self.problem(post('/v1/ibans/validate', {'iban': None}), 400, 'missing-field', '/iban')
        self.problem(post('/v1/cards/validate', {'cardNumber': '4111', 'noNumberTests': 'yes'}), 400,
                     'invalid-field', '/noNumberTests')

    def test_batches(self):
        route = '/v1/accounts/validate-batch'
        row = {'sortCode': '089999', 'accountNo': '66374958'}
        self.problem(self.client.post(route, [row] * 6), 413, 'too-many-rows')
        self.problem(self.client.post(route, 'sortcode,account\n' + '089999,66374958\n' * 6,
                                      content_type='text/csv'), 413, 'too-many-rows')
        self.assertEqual(len(self.client.post(route, [row] * 5).json()), 5)
        self.problem(self.client.post(route, [row, row, {'sortCode': '089999', 'accountNo': 7}]), 400,
                     'invalid-field', '/2/accountNo')
        self.problem(self.client.post(route, [row, {'sortCode': '089999'}]), 400, 'missing-field', '/1/accountNo')
        self.problem(self.client.post(route, [row, 'x']), 400, 'invalid-field', '/1')
        self.problem(self.client.post(route, row), 400, 'invalid-field', '')
        p = self.problem(self.client.post(route, '089999,66374958\n089999\n', content_type='text/csv'), 400,
                         'malformed-csv', '/1')
        self.assertIn('line 2', p['detail'])
        p = self.problem(self.client.post(route, '"089999,66374958\n', content_type='text/csv'), 400,
                         'malformed-csv', '/0')
        self.problem(self.client.post(route, '089999,' + '1' * 300 + '\n', content_type='text/csv'), 400,
                     'invalid-field', '/0/accountNo')
        self.problem(self.client.post(route, [row], content_type='application/xml'), 415, 'unsupported-media-type')
        self.problem(self.client.post(route + '?flags=x', [row]), 400, 'invalid-field', 'flags')
        # A header line and a byte order mark, CR LF ends, a quoted field.
        got = self.client.post(route, '\ufeffsortcode,account,roll\r\n"08-99-99",66374958\r\n',
                               content_type='text/csv; charset=utf-8').json()
        self.assertEqual([a['resultName'] for a in got], ['OK'])

    def test_routes_methods_and_queries(self):
        self.problem(self.client.get('/v1/nothing'), 404, 'not-found')
        self.problem(self.client.get('/v1/accounts/validate/'), 404, 'not-found')
        answer = self.client.get('/v1/cards/validate')
        self.problem(answer, 405, 'method-not-allowed')
        self.assertEqual(answer.headers.get('Allow'), 'POST')
        answer = self.client.request('DELETE', '/v1/branches/089999')
        self.problem(answer, 405, 'method-not-allowed')
        self.assertEqual(answer.headers.get('Allow'), 'GET')
        self.problem(self.client.get('/v1/branches?colour=red'), 400, 'unknown-field', 'colour')
        self.problem(self.client.get('/v1/branches?q=%zz'), 400, 'malformed-request')
        self.problem(self.client.get('/v1/branches?limit=0'), 400, 'invalid-field', 'limit')
        self.problem(self.client.get('/v1/branches?limit=1001'), 400, 'invalid-field', 'limit')
        self.problem(self.client.get('/v1/branches?town=' + 'x' * 31), 400, 'invalid-field', 'town')
        self.problem(self.client.get('/v1/branches?q=a&q=b'), 400, 'invalid-field', 'q')
        self.problem(self.client.get('/v1/accounts/validate?sortCode=089999'), 400, 'missing-field', 'accountNo')
        self.problem(self.client.get('/v1/branches/ab-cd-ef'), 400, 'invalid-field', 'sortCode')
        self.problem(self.client.get('/v1/branches/999998'), 404, 'not-found', 'sortCode')
        self.problem(self.client.get('/v1/records/12x'), 400, 'invalid-field', 'recordKey')
        self.problem(self.client.get('/healthz?x=1'), 400, 'unknown-field', 'x')
        # A card number is never read from a URL, nor named back.
        p = self.problem(self.client.post('/v1/cards/validate?cardNumber=4111111111111111',
                                          {'cardNumber': '4111111111111111'}), 400, 'unknown-field', '')
        self.assertNotIn('4111', json.dumps(p))

    def test_http_level_refusals(self):
        port = self.server.port
        self.assertEqual(status_of(raw_exchange(port, b'NONSENSE\r\n\r\n')), 400)
        huge = b'GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: ' + b'a' * 10000 + b'\r\n\r\n'
        raw = raw_exchange(port, huge)
        self.assertEqual(status_of(raw), 431)
        self.assertEqual(json_body(raw)['type'], 'urn:qevbank:problem:headers-too-large')
        # A declared body over the limit is refused before it is read.
        raw = raw_exchange(port, b'POST /v1/accounts/validate HTTP/1.1\r\nHost: x\r\nContent-Type: application/json'
                                 b'\r\nContent-Length: 100000\r\nExpect: 100-continue\r\n\r\n')
        self.assertEqual(status_of(raw), 413)
        # Chunked past the limit.
        chunk = b'1000\r\n' + b'a' * 4096 + b'\r\n'
        raw = raw_exchange(port, b'POST /v1/accounts/validate HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n'
                                 b'Content-Type: application/json\r\n\r\n' + chunk * 3 + b'0\r\n\r\n')
        self.assertEqual(status_of(raw), 413)

    def test_slow_and_half_sent_requests_are_cut(self):
        port = self.server.port
        start = time.monotonic()
        raw = raw_exchange(port, b'GET /healthz HTTP/1.1\r\nHost: x\r\n', wait=5)
        self.assertEqual(status_of(raw), 408)
        raw = raw_exchange(port, b'POST /v1/accounts/validate HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n'
                                 b'Content-Type: application/json\r\n\r\n{"sortCode"', wait=5)
        self.assertEqual(status_of(raw), 408)
        self.assertLess(time.monotonic() - start, 4.5)
        # A connection that sends nothing is closed without an answer.
        self.assertEqual(raw_exchange(port, b'', wait=5), b'')

    def test_connections_are_bounded(self):
        port = self.server.port
        held = []
        for _ in range(6):
            s = socket.create_connection(('127.0.0.1', port), timeout=5)
            s.sendall(b'GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n')
            self.assertIn(b'200 OK', s.recv(4096))
            held.append(s)
        extra = socket.create_connection(('127.0.0.1', port), timeout=5)
        extra.sendall(b'GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n')
        try:
            self.assertEqual(extra.recv(4096), b'')
        except ConnectionResetError:
            pass
        extra.close()
        for s in held:
            s.close()
        time.sleep(0.2)
        c = Client(port, schemas=self.schemas)
        self.assertEqual(c.get('/healthz').status, 200)
        c.close()


class TokenLogAndTls(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_bearer_token(self):
        token_file = os.path.join(self.dir, 'token')
        with open(token_file, 'w') as f:
            f.write('s3cret-token\n')
        os.chmod(token_file, 0o644)
        refused = subprocess.run([server_binary(), '--data', sample(), '--listen', '127.0.0.1:0', '--token-file',
                                  token_file], capture_output=True, timeout=30)
        self.assertEqual(refused.returncode, 2)
        self.assertIn(b'may be read by every user', refused.stderr)
        os.chmod(token_file, 0o600)
        with Server(server_binary(), sample(), '--threads', '2', '--token-file', token_file) as server:
            schemas = fetch_schemas(server.port)
            body = {'sortCode': '089999', 'accountNo': '66374958'}
            for token in (None, 's3cret-tokem', 's3cret-token-', ''):
                c = Client(server.port, token=token, schemas=schemas)
                a = c.post('/v1/accounts/validate', body)
                self.assertEqual(a.status, 401, token)
                self.assertEqual(a.headers.get('WWW-Authenticate'), 'Bearer')
                self.assertEqual(a.json()['type'], 'urn:qevbank:problem:unauthorized')
                self.assertEqual(c.get('/metrics').status, 401)
                self.assertEqual(c.get('/healthz').status, 200)
                self.assertEqual(c.get('/readyz').status, 200)
                c.close()
            c = Client(server.port, token='s3cret-token', schemas=schemas)
            self.assertEqual(c.post('/v1/accounts/validate', body).json()['result'], 0)
            self.assertEqual(c.get('/metrics').status, 200)
            c.close()

    def test_access_log_masks_account_and_card_numbers(self):
        log = os.path.join(self.dir, 'access.log')
        with Server(server_binary(), sample(), '--threads', '2', '--access-log', log) as server:
            c = Client(server.port, schemas=fetch_schemas(server.port))
            c.get('/v1/accounts/validate?sortCode=08-99-99&accountNo=66374958&rollNumber=A12345678ABC')
            c.get('/v1/accounts/validate?accountNumber=66%2037%2049%2058&sortCode=089999')
            c.post('/v1/cards/validate', {'cardNumber': '4111111111111111', 'expiry': '12/30'})
            c.post('/v1/cards/validate?cardNumber=5555555555554444', {'cardNumber': '5555555555554444'})
            c.get('/v1/branches?q=4111%201111%201111%201111')
            c.get('/v1/nothing/4111-1111-1111-1111')
            c.post('/v1/accounts/validate-batch', [{'sortCode': '089999', 'accountNo': '66374958'}])
            c.close()
        with open(log) as f:
            text = f.read()
        lines = text.splitlines()
        self.assertEqual(len(lines), 8, text)  # the schema's fetch too
        for secret in ('66374958', '6637', 'A12345678ABC', '4111', '5555555555554444', '1111'):
            self.assertNotIn(secret, text)
        self.assertIn('"GET /v1/accounts/validate?sortCode=08-99-99&accountNo=******58&rollNumber=**********BC" 200',
                      text)
        self.assertIn('"POST /v1/cards/validate" 200', text)
        self.assertIn('sortCode=089999', text)

    def test_tls(self):
        cert, key = os.path.join(self.dir, 'cert.pem'), os.path.join(self.dir, 'key.pem')
        subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
                        '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'],
                       check=True, capture_output=True)
        with Server(server_binary(), sample(), '--threads', '2', '--tls-cert', cert, '--tls-key', key) as server:
            self.assertTrue(any('https://' in line for line in server.stderr_lines))
            context = ssl.create_default_context(cafile=cert)
            c = http.client.HTTPSConnection('127.0.0.1', server.port, context=context, timeout=10)
            c.request('POST', '/v1/accounts/validate', body=json.dumps({'sortCode': '089999', 'accountNo': '66374958'}),
                      headers={'Content-Type': 'application/json'})
            r = c.getresponse()
            self.assertEqual(r.status, 200)
            self.assertEqual(json.loads(r.read())['resultName'], 'OK')
            c.request('GET', '/healthz')
            self.assertEqual(c.getresponse().read(), b'{"status":"ok"}')
            c.close()
            # Plain HTTP on the TLS port gets no answer.
            self.assertNotIn(b'200 OK', raw_exchange(server.port, b'GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n'))

    def test_help_lists_every_option_with_its_default(self):
        out = subprocess.run([server_binary(), '--help'], capture_output=True, timeout=30, text=True).stdout
        for option in ('--data', '--listen TEXT=127.0.0.1:8080', '--threads', '--token-file', '--tls-cert',
                       '--tls-key', '--max-connections UINT:UINT in [1 - 100000]=256', '--max-body', '--max-batch-rows',
                       '--request-timeout', '--access-log TEXT=-', '--openapi'):
            self.assertIn(option, out)
        self.assertIn('=%d' % os.cpu_count(), out.split('--threads', 1)[1].split('\n')[0])
        with Server(server_binary(), sample()) as server:
            self.assertIn('with %d threads' % os.cpu_count(), ''.join(server.stderr_lines))


def copy_sample(folder):
    os.makedirs(folder, exist_ok=True)
    for name in ('bacs.qev', 'bacsi.qev', 'bacsx.qev'):
        if os.path.exists(os.path.join(sample(), name)):
            shutil.copy(os.path.join(sample(), name), folder)


def make_package(work, release, rename, drop=None):
    """An update package of the sample with one branch renamed (and the
    branches of the sort code `drop` left out): compiled with qevbuild and
    packed with qevpack, as a publisher does."""
    source = os.path.join(ARGS.source, 'data')
    branches = os.path.join(work, 'branches.csv')
    with open(os.path.join(source, 'sample', 'branches.csv'), encoding='utf-8') as f:
        text = f.read()
    if drop:
        text = ''.join(line for line in text.splitlines(True) if not line.startswith(drop + ','))
    with open(branches, 'w', encoding='utf-8') as f:
        f.write(text.replace('Dumfries Queen Street', rename))
    out = os.path.join(work, 'set%d' % release)
    tools = os.path.join(ARGS.build, 'tools')
    subprocess.run([os.path.join(tools, 'qevbuild', 'qevbuild'), 'compile', '--quiet', '--branches', branches,
                    '--cards', os.path.join(source, 'reference', 'cards', 'ranges.csv'),
                    '--aliases', os.path.join(source, 'sample', 'postcode_aliases.csv'),
                    '--redirects', os.path.join(source, 'sample', 'redirects.csv'),
                    '--reference', os.path.join(source, 'reference'), out], check=True, capture_output=True)
    package = os.path.join(work, 'update%d.tmp' % release)
    subprocess.run([os.path.join(tools, 'qevpack', 'qevpack'), '--release', str(release), '-o', package,
                    os.path.join(out, 'bacs.qev'), os.path.join(out, 'bacsi.qev')], check=True, capture_output=True)
    return package


def install(folder, package):
    """Installs the package into the folder from another process: the client."""
    subprocess.run([os.path.join(ARGS.build, 'tools', 'cli', 'qevbank'), '--data', folder, 'update', 'apply',
                    package, '--unsigned'], check=True, capture_output=True, stdin=subprocess.DEVNULL)


class DataAndDrain(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_an_install_by_another_process_is_taken_up_between_two_requests(self):
        folder = os.path.join(self.dir, 'data') + '/'
        copy_sample(folder)
        package = make_package(self.dir, 7, 'Dumfries Castle Street')
        with Server(server_binary(), folder, '--threads', '3') as server:
            schemas = fetch_schemas(server.port)
            clients = [Client(server.port, schemas=schemas) for _ in range(3)]
            for c in clients:
                self.assertEqual(c.get('/v1/branches/040043').json()['branchName'], 'Dumfries Queen Street')
            self.assertEqual(clients[0].get('/readyz').json()['release'], 0)
            install(folder, package)
            # Every worker's next request answers from the new data set.
            for _ in range(4):
                for c in clients:
                    self.assertEqual(c.get('/v1/branches/040043').json()['branchName'], 'Dumfries Castle Street')
            ready = clients[1].get('/readyz').json()
            self.assertEqual(ready['release'], 7)
            self.assertEqual(ready['installsSeen'], 1)
            metrics = clients[2].get('/metrics').body.decode()
            self.assertIn('qevbank_data_release 7\n', metrics)
            self.assertIn('qevbank_data_installs_seen_total 1\n', metrics)
            for c in clients:
                c.close()

    def test_a_batch_answers_from_the_data_set_it_began_on(self):
        folder = os.path.join(self.dir, 'data') + '/'
        copy_sample(folder)
        package = make_package(self.dir, 3, 'Dumfries Queen Street', drop='089999')
        rows = 60000
        with Server(server_binary(), folder, '--threads', '1', '--max-batch-rows', str(rows),
                    '--max-body', str(8 << 20)) as server:
            body = json.dumps([{'sortCode': '089999', 'accountNo': '66374958'}] * rows).encode()
            s = socket.create_connection(('127.0.0.1', server.port), timeout=30)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
            s.sendall(b'POST /v1/accounts/validate-batch HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n'
                      b'Content-Length: %d\r\n\r\n' % len(body) + body)
            # Read the start of the answer, let the install land, then the rest.
            got = s.recv(65536)
            install(folder, package)
            c = Client(server.port)
            # The worker's own session is on the new data set at once...
            self.assertEqual(c.post('/v1/accounts/validate', {'sortCode': '089999', 'accountNo': '66374958'})
                             .json()['resultName'], 'ERR_NO_MATCH')
            c.close()
            while not got.endswith(b'0\r\n\r\n'):
                chunk = s.recv(1 << 20)
                if not chunk:
                    break
                got += chunk
            s.close()
            head, chunked = got.split(b'\r\n\r\n', 1)
            text, rest = b'', chunked
            while True:
                size, rest = rest.split(b'\r\n', 1)
                n = int(size, 16)
                if n == 0:
                    break
                text, rest = text + rest[:n], rest[n + 2:]
            answers = json.loads(text)
            # ... and every row of the batch from the one it began on.
            self.assertEqual(len(answers), rows)
            self.assertEqual({a['resultName'] for a in answers}, {'OK'})

    def test_ready_only_once_a_data_set_is_there(self):
        folder = os.path.join(self.dir, 'empty') + '/'
        os.makedirs(folder)
        with Server(server_binary(), folder, '--threads', '2') as server:
            c = Client(server.port, schemas=fetch_schemas(server.port))
            a = c.get('/readyz')
            self.assertEqual(a.status, 503)
            self.assertEqual(a.json()['status'], 'not_ready')
            p = c.post('/v1/accounts/validate', {'sortCode': '089999', 'accountNo': '66374958'})
            self.assertEqual(p.status, 503)
            self.assertEqual(p.json()['resultName'], 'ERR_OPENING_FILES')
            self.assertEqual(c.get('/v1/branches/089999').status, 503)
            copy_sample(folder)
            self.assertEqual(c.get('/readyz').status, 200)
            self.assertEqual(c.post('/v1/accounts/validate', {'sortCode': '089999', 'accountNo': '66374958'})
                             .json()['resultName'], 'OK')
            c.close()

    def test_sigterm_drains_requests_in_flight_and_exits_0(self):
        server = Server(server_binary(), sample(), '--threads', '2', '--max-batch-rows', '100000',
                        '--max-body', str(16 << 20))
        port = server.port
        rows = [{'sortCode': '089999', 'accountNo': '66374958'}] * 20000
        body = json.dumps(rows).encode()
        answers, errors = [], []

        def batch():
            try:
                c = Client(port)
                a = c.post('/v1/accounts/validate-batch', body)
                answers.append((a.status, len(a.json())))
                c.close()
            except Exception as e:  # noqa: BLE001 - reported below
                errors.append(repr(e))

        # A request half sent when the signal comes: its rest follows after.
        half = socket.create_connection(('127.0.0.1', port), timeout=10)
        small = json.dumps({'sortCode': '089999', 'accountNo': '66374958'}).encode()
        half.sendall(b'POST /v1/accounts/validate HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n'
                     b'Content-Length: %d\r\n\r\n' % len(small) + small[:10])
        # An idle keep-alive connection: closed by the drain.
        idle = socket.create_connection(('127.0.0.1', port), timeout=10)
        idle.sendall(b'GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n')
        self.assertIn(b'200 OK', idle.recv(4096))
        threads = [threading.Thread(target=batch) for _ in range(6)]
        for t in threads:
            t.start()
        time.sleep(0.3)
        start = time.monotonic()
        server.proc.send_signal(15)
        time.sleep(0.2)
        half.sendall(small[10:])
        reply = b''
        while b'"resultName"' not in reply:
            chunk = half.recv(65536)
            if not chunk:
                break
            reply += chunk
        self.assertEqual(status_of(reply), 200, reply)
        self.assertIn(b'Connection: close', reply)
        self.assertEqual(idle.recv(4096), b'')
        for t in threads:
            t.join(10)
        code = server.proc.wait(10)
        elapsed = time.monotonic() - start
        self.assertEqual(code, 0)
        self.assertLess(elapsed, 5.0)
        self.assertEqual(errors, [])
        self.assertEqual(answers, [(200, 20000)] * 6)
        # Nothing listens any more.
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(('127.0.0.1', port), timeout=2)
        half.close()
        idle.close()


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', required=True)
    parser.add_argument('--source', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
