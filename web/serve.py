#!/usr/bin/env python3
"""Serves the browser build: each file gzip-compressed once (kept beside it as NAME.gz, remade when the file
is newer) and sent compressed to browsers that accept it. Binds 127.0.0.1 unless told otherwise."""
import argparse
import gzip
import http.server
import os
import shutil
import socketserver
import sys

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
         '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png'}


def compress(path):
    gz = path + '.gz'
    if not os.path.exists(gz) or os.path.getmtime(gz) < os.path.getmtime(path):
        tmp = f'{gz}.{os.getpid()}.tmp'  # servers started together each write their own, then one wins
        with open(path, 'rb') as src, gzip.open(tmp, 'wb', compresslevel=9) as dst:
            shutil.copyfileobj(src, dst)
        os.replace(tmp, gz)
    return gz


def prepare(root):
    """Compresses what the page downloads; returns (name, size, compressed size) rows."""
    rows = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if os.path.isfile(path) and os.path.splitext(name)[1] in TYPES:
            rows.append((name, os.path.getsize(path), os.path.getsize(compress(path))))
    return rows


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        if os.environ.get('GW_SERVE_QUIET') != '1':
            super().log_message(fmt, *args)

    def do_GET(self):
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        if path == '/':
            path = '/groundworks.html'
        name = os.path.basename(path)
        full = os.path.join(self.directory, name)
        ext = os.path.splitext(name)[1]
        if '/' in path.lstrip('/') or ext not in TYPES or not os.path.isfile(full):
            self.send_error(404)
            return
        gz = 'gzip' in self.headers.get('Accept-Encoding', '')
        body_path = compress(full) if gz else full
        self.send_response(200)
        self.send_header('Content-Type', TYPES[ext])
        if gz:
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(os.path.getsize(body_path)))
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        with open(body_path, 'rb') as f:
            shutil.copyfileobj(f, self.wfile)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('root')
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--port-file', help='write the chosen port here (with --port 0)')
    ap.add_argument('--prepare-only', action='store_true', help='compress and report the sizes, do not serve')
    ap.add_argument('--quiet-sizes', action='store_true', help='only the total download size')
    a = ap.parse_args()
    rows = prepare(a.root)
    total = sum(r[1] for r in rows)
    packed = sum(r[2] for r in rows)
    for name, size, gz in [] if a.quiet_sizes else rows:
        print(f'  {name:24} {size / 1e6:6.2f} MB  gzip {gz / 1e6:6.2f} MB')
    print(f'  download: {packed / 1e6:.2f} MB gzip-compressed ({total / 1e6:.2f} MB uncompressed)')
    if a.prepare_only:
        return 0
    handler = lambda *args, **kw: Handler(*args, directory=a.root, **kw)
    with Server((a.host, a.port), handler) as httpd:
        port = httpd.server_address[1]
        if a.port_file:
            with open(a.port_file + '.tmp', 'w') as f:
                f.write(str(port))
            os.replace(a.port_file + '.tmp', a.port_file)
        host = a.host if a.host not in ('0.0.0.0', '') else 'THIS-MACHINE'
        print(f'Serving the game at http://{host}:{port}/', flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
