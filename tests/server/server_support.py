"""The real qevbank-server for the tests: started on an ephemeral port of
127.0.0.1, talked to over sockets with http.client, every answer checked
against its route's schema in the service's own /openapi.json."""
import http.client
import json
import os
import re
import signal
import subprocess
import threading
import time
import urllib.parse

import jsonschema


class Server:
    """One qevbank-server process; stop() ends it with SIGTERM."""

    def __init__(self, binary, data, *extra, env=None):
        self.args = [binary, '--data', data, '--listen', '127.0.0.1:0', *extra]
        self.proc = subprocess.Popen(self.args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        self.stderr_lines = []
        deadline = time.monotonic() + 30
        self.port = None
        while time.monotonic() < deadline:
            line = self.proc.stderr.readline().decode('utf-8', 'replace')
            if not line:
                break
            self.stderr_lines.append(line)
            m = re.search(r'listening on https?://[^:]+:(\d+)', line)
            if m:
                self.port = int(m.group(1))
                break
        if self.port is None:
            self.proc.kill()
            raise RuntimeError('the server did not start: ' + ''.join(self.stderr_lines))
        # Keep reading its messages so that the pipe never fills.
        self._reader = threading.Thread(target=self._drain_stderr, daemon=True)
        self._reader.start()

    def _drain_stderr(self):
        for line in self.proc.stderr:
            self.stderr_lines.append(line.decode('utf-8', 'replace'))

    def stop(self, timeout=10):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise
        finally:
            self._reader.join(5)
            self.proc.stderr.close()

    def rss_kib(self):
        with open('/proc/%d/status' % self.proc.pid) as f:
            for line in f:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
        return 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body
        self.type = headers.get('Content-Type', '')

    def json(self):
        return json.loads(self.body)


class Client:
    """A keep-alive connection to the server; every JSON answer is checked
    against the schema /openapi.json gives for its route, method and
    status."""

    def __init__(self, port, token=None, schemas=None, timeout=30):
        self.port = port
        self.token = token
        self.schemas = schemas
        self.timeout = timeout
        self.conn = http.client.HTTPConnection('127.0.0.1', port, timeout=timeout)

    def close(self):
        self.conn.close()

    def request(self, method, target, body=None, content_type='application/json', headers=None, check=True):
        h = dict(headers or {})
        if body is not None and not isinstance(body, (bytes, str)):
            body = json.dumps(body)
        if isinstance(body, str):
            body = body.encode('utf-8')
        if body is not None and content_type:
            h['Content-Type'] = content_type
        if self.token is not None:
            h['Authorization'] = 'Bearer ' + self.token
        for attempt in range(2):
            try:
                self.conn.request(method, target, body=body, headers=h)
                r = self.conn.getresponse()
                data = r.read()
                break
            except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError):
                # The server closed an idle keep-alive connection: once more
                # on a new one.
                self.conn.close()
                self.conn = http.client.HTTPConnection('127.0.0.1', self.port, timeout=self.timeout)
                if attempt:
                    raise
        a = Answer(r.status, dict(r.getheaders()), data)
        if r.getheader('Connection', '').lower() == 'close':
            self.conn.close()
        if check and self.schemas is not None:
            self.schemas.check(method, target, a)
        return a

    def get(self, target, **kw):
        return self.request('GET', target, **kw)

    def post(self, target, body, **kw):
        return self.request('POST', target, body=body, **kw)


class Schemas:
    """The schemas of /openapi.json, by route, method and status."""

    def __init__(self, document):
        self.doc = document
        jsonschema.Draft202012Validator.check_schema({'$defs': document['components']['schemas']})
        self.templates = []
        for template in document['paths']:
            pattern = '^' + re.sub(r'\\\{[^}]+\\\}', '[^/]+', re.escape(template)) + '$'
            self.templates.append((re.compile(pattern), template))
        self.checked = 0

    def route(self, path):
        for pattern, template in self.templates:
            if pattern.match(path):
                return template
        return None

    def check(self, method, target, answer):
        path = urllib.parse.urlsplit(target).path
        template = self.route(path)
        if template is None or method.lower() not in self.doc['paths'][template]:
            # No route: a problem, as every refusal.
            assert answer.type.startswith('application/problem+json'), (target, answer.status, answer.body)
            declared = {'$ref': '#/components/schemas/Problem'}
        else:
            responses = self.doc['paths'][template][method.lower()]['responses']
            response = responses.get(str(answer.status), responses.get('default'))
            assert response is not None, (method, target, answer.status)
            media = answer.type.split(';')[0].strip()
            content = response['content']
            assert media in content, (method, target, answer.status, answer.type, list(content))
            declared = content[media]['schema']
        if not answer.type.startswith(('application/json', 'application/problem+json')):
            return
        schema = dict(declared)
        schema['$schema'] = 'https://json-schema.org/draft/2020-12/schema'
        schema['components'] = self.doc['components']
        jsonschema.validate(json.loads(answer.body), schema, cls=jsonschema.Draft202012Validator)
        self.checked += 1


def fetch_schemas(port):
    c = Client(port)
    doc = c.get('/openapi.json').json()
    c.close()
    return Schemas(doc)


# ---- the shared cases (tests/cases/README.md) --------------------------------

def read_table(path):
    with open(path, encoding='utf-8', newline='\n') as f:
        lines = f.read().split('\n')
    header = lines[0].split('\t')
    rows = []
    for line in lines[1:]:
        if not line:
            continue
        cells = line.split('\t')
        rows.append({h: cells[i] if i < len(cells) else '' for i, h in enumerate(header)})
    return rows


def case_input(cell):
    """An input cell: the escapes become the characters they stand for."""
    if '<in a year>' in cell:
        cell = cell.replace('<in a year>', '12/%02d' % ((time.localtime().tm_year + 1) % 100))
    out, i = [], 0
    while i < len(cell):
        c = cell[i]
        if c == '\\' and i + 1 < len(cell):
            i += 1
            c = {'t': '\t', 'r': '\r', 'n': '\n'}.get(cell[i], cell[i])
        out.append(c)
        i += 1
    return ''.join(out)


def camel(snake):
    parts = snake.split('_')
    return parts[0] + ''.join(p[:1].upper() + p[1:] for p in parts[1:])


def as_cell(value):
    """An answer's value as the tables write it."""
    if value is None:
        return '<null>'
    if value is True:
        return 'true'
    if value is False:
        return 'false'
    return str(value)
