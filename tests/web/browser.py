"""A small WebDriver client (standard library only) for Debian's chromium through chromium-driver: headless,
WebGL 2 on SwiftShader, phone emulation with touch, the console read back line by line."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

PHONE = {'width': 412, 'height': 915, 'pixelRatio': 2.625, 'touch': True, 'mobile': True}


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class WebDriverError(RuntimeError):
    pass


class Browser:
    """One chromium session. `profile` keeps the browser's storage (IndexedDB) across sessions."""

    def __init__(self, profile=None, phone=True, width=412, height=915, landscape=False, extra_args=()):
        self.port = free_port()
        self.driver = subprocess.Popen(['chromedriver', f'--port={self.port}', '--allowed-ips=127.0.0.1'],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f'http://127.0.0.1:{self.port}'
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix='gw-chromium-')
        self.lines = []
        for _ in range(100):
            try:
                self._call('GET', '/status')
                break
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.05)
        args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--ignore-gpu-blocklist', '--enable-webgl', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
                '--disable-extensions', '--disable-default-apps', '--autoplay-policy=user-gesture-required',
                '--disable-renderer-backgrounding', '--disable-background-timer-throttling',
                f'--user-data-dir={self.profile}', *extra_args]
        if os.geteuid() == 0:
            args.append('--no-sandbox')
        opts = {'args': args, 'binary': '/usr/bin/chromium'}
        if phone:
            w, h = (height, width) if landscape else (width, height)
            opts['mobileEmulation'] = {
                'deviceMetrics': {'width': w, 'height': h, 'pixelRatio': PHONE['pixelRatio'], 'touch': True,
                                  'mobile': True},
                'userAgent': 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) '
                             'Chrome/120.0 Mobile Safari/537.36'}
        else:
            args.append(f'--window-size={width},{height}')
        caps = {'capabilities': {'alwaysMatch': {'browserName': 'chrome', 'goog:chromeOptions': opts,
                                                 'goog:loggingPrefs': {'browser': 'ALL'}}}}
        r = self._call('POST', '/session', caps)
        self.session = f'/session/{r["sessionId"]}'

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={'Content-Type': 'application/json'})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b'{}').get('value')
        except urllib.error.HTTPError as e:
            raise WebDriverError(f'{method} {path}: {e.read()[:400]!r}') from None

    def cmd(self, method, path, body=None, timeout=60):
        return self._call(method, self.session + path, body, timeout)

    def open(self, url):
        self.cmd('POST', '/url', {'url': url})

    def js(self, script, *args):
        return self.cmd('POST', '/execute/sync', {'script': script, 'args': list(args)})

    def console(self):
        """New console lines since the last call (also kept in self.lines)."""
        entries = self.cmd('POST', '/se/log', {'type': 'browser'}) or []
        new = []
        for e in entries:
            msg = e.get('message', '')
            # "http://host/file.js 12:34 "text"" -> text
            if msg.count('"') >= 2 and not msg.startswith('"'):
                first = msg.index('"')
                msg = msg[first + 1:msg.rindex('"')]
                try:
                    msg = json.loads('"' + msg + '"')
                except ValueError:
                    pass
            new.append(msg)
        self.lines += new
        return new

    def wait_for_line(self, pred, timeout):
        """Waits for a console line that pred accepts; returns it, or None after timeout seconds."""
        end = time.time() + timeout
        for line in self.lines:
            if pred(line):
                return line
        while time.time() < end:
            for line in self.console():
                if pred(line):
                    return line
            time.sleep(0.2)
        return None

    def screenshot(self, path):
        png = base64.b64decode(self.cmd('GET', '/screenshot'))
        with open(path, 'wb') as f:
            f.write(png)
        return path

    def touch(self, actions):
        """W3C touch pointer actions: one list of steps per finger, e.g.
        [[('move', x, y), ('down',), ('pause', 500), ('up',)]] with x, y in CSS pixels."""
        sources = []
        for i, steps in enumerate(actions):
            acts = []
            for s in steps:
                if s[0] == 'move':
                    acts.append({'type': 'pointerMove', 'duration': s[3] if len(s) > 3 else 0,
                                 'x': int(s[1]), 'y': int(s[2]), 'origin': 'viewport'})
                elif s[0] == 'down':
                    acts.append({'type': 'pointerDown', 'button': 0})
                elif s[0] == 'up':
                    acts.append({'type': 'pointerUp', 'button': 0})
                elif s[0] == 'pause':
                    acts.append({'type': 'pause', 'duration': int(s[1])})
            sources.append({'type': 'pointer', 'id': f'finger{i}', 'parameters': {'pointerType': 'touch'},
                            'actions': acts})
        self.cmd('POST', '/actions', {'actions': sources}, timeout=120)

    def close(self):
        try:
            self.cmd('DELETE', '')
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
