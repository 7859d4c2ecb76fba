#!/usr/bin/env python3
"""The browser build in Debian's chromium (headless, SwiftShader WebGL 2, a 412x915 phone at DPR 2.625 with
touch), served from 127.0.0.1. One check per run:

  autopilot-headless  the built-in player completes 6/6 missions in the page without drawing; what it
                      earned (coins, diamonds, unlocked levels) survives a reload and a new browser session
                      on the same profile
  autopilot-drawn     the built-in player completes level 0 drawn in real time; a portrait screenshot while
                      it drives shows a drawn scene
  touch               a touch tap on Play reaches level selection; a drag on a work stick moves the boom
  exit                Exit and Yes in the main menu end the run: the canvas is cleared and hidden, the page
                      says the game has closed, and its button starts the game again
  ad-settings-cors    the README's cross-origin server (another port, its headers) serves the ad settings;
                      the page fetches and applies them; the same files from a server without the header
                      are refused by the browser and the game goes on with its own copy
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)
    print(f'ok: {what}', flush=True)


class Server:
    def __init__(self, root):
        self.tmp = tempfile.mkdtemp(prefix='gw-serve-')
        port_file = os.path.join(self.tmp, 'port')
        env = dict(os.environ, GW_SERVE_QUIET='1')
        self.proc = subprocess.Popen([sys.executable, os.path.join(SOURCE, 'web', 'serve.py'), root, '--port', '0',
                                      '--port-file', port_file], stdout=subprocess.PIPE, text=True, env=env)
        for _ in range(600):
            if os.path.exists(port_file):
                break
            if self.proc.poll() is not None:
                raise Failure('the web server did not start')
            time.sleep(0.05)
        with open(port_file) as f:
            self.url = f'http://127.0.0.1:{f.read().strip()}/'

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.tmp, ignore_errors=True)


def query(b, what, arg=''):
    return b.js('return typeof Module !== "undefined" && Module.calledRun ? '
                'Module.ccall("gw_query", "string", ["string", "string"], [arguments[0], arguments[1]]) : ""',
                what, arg)


def wait_for(b, fn, timeout, what):
    end = time.time() + timeout
    while time.time() < end:
        v = fn()
        if v:
            return v
        time.sleep(0.2)
    b.console()
    tail = '\n'.join(b.lines[-25:])
    raise Failure(f'{what} (waited {timeout} s); the console ended with:\n{tail}')


def css_point(b, path):
    """The CSS pixel of a shown UI object's centre (top-left origin), or None."""
    c = query(b, 'center', path)
    if not c:
        return None
    x, y = (float(v) for v in c.split())
    w, h, cw, ch, vw, vh = b.js('var c = document.getElementById("canvas"); var r = c.getBoundingClientRect();'
                                'return [c.width, c.height, r.width, r.height, innerWidth, innerHeight]')
    if not (w and h):
        return None  # the canvas is gone (the run ended) or not laid out yet
    px, py = x * cw / w, (h - y) * ch / h
    # A point off the page cannot be touched (the driver refuses it); the object is as good as not shown.
    return (px, py) if 0 <= px < vw and 0 <= py < vh else None


def tap(b, path):
    p = css_point(b, path)
    if not p:
        return False
    b.touch([[('move', p[0], p[1]), ('down',), ('pause', 80), ('up',)]])
    return True


def scene_loaded(b, name):
    return lambda: b.wait_for_line(lambda l: f'Scene loaded: {name}' in l, 0.1)


def idle_saves(b):
    """Waits until the page has no copy of the data folder to IndexedDB running or asked for."""
    wait_for(b, lambda: b.js('return typeof Module !== "undefined" && Module.gwSyncs !== undefined && '
                             '!Module.gwSyncBusy()'), 10, 'the save copied to IndexedDB')


def autopilot_summary(b, timeout):
    line = b.wait_for_line(lambda l: 'missions completed' in l, timeout)
    if not line:
        b.console()
        raise Failure('no autopilot summary; the console ended with:\n' + '\n'.join(b.lines[-30:]))
    return line


def wallet(b):
    """What the player has earned: coins, diamonds and the furthest level unlocked."""
    return {k: int(query(b, 'int', k) or -1) for k in ('TotalCoins', 'TotalDiamonds', 'UnlockedLevelsCount')}


def autopilot_headless(url, profile):
    with browser.Browser(profile=profile) as b:
        start = time.time()
        b.open(url + '?autopilot&headless&seed=1')
        line = autopilot_summary(b, 240)
        print(line, f'({time.time() - start:.1f} s in the page)')
        check(line.startswith('autopilot: 6/6 missions completed'), 'the built-in player completed 6/6 missions')
        check(b.wait_for_line(lambda l: 'Run ended with exit status 0' in l, 10), 'the run ended with status 0')
        idle_saves(b)
        earned = wallet(b)
        check(earned['TotalCoins'] + earned['TotalDiamonds'] > 0, f'coins and diamonds were earned ({earned})')
        # A reload: the page starts again from what IndexedDB holds.
        b.open(url + '?seed=1')
        wait_for(b, lambda: query(b, 'scene') == 'MainMenu', 60, 'the main menu after a reload')
        check(wallet(b) == earned, f'they survive a reload ({wallet(b)})')
    # A new browser session on the same profile.
    with browser.Browser(profile=profile) as b:
        b.open(url + '?seed=1')
        wait_for(b, lambda: query(b, 'scene') == 'MainMenu', 60, 'the main menu in a new session')
        check(wallet(b) == earned, f'they survive a new browser session ({wallet(b)})')


def screen_stats(b, png, band=(0.3, 0.5)):
    """Decodes the screenshot in the page (a 2D canvas) and returns (distinct colours, luminance spread) of
    a band of it (top and height as parts of the height): by default the middle, where the 3D scene is."""
    import base64
    data = base64.b64encode(png).decode()
    return b.cmd('POST', '/execute/async', {'script': '''
        var band = arguments[1], done = arguments[2]; var img = new Image();
        img.onload = function () {
          var w = 120, h = Math.round(120 * img.height / img.width), c = document.createElement('canvas');
          c.width = w; c.height = h; var g = c.getContext('2d'); g.drawImage(img, 0, 0, w, h);
          var d = g.getImageData(0, Math.round(h * band[0]), w, Math.round(h * band[1])).data,
              seen = {}, n = 0, s = 0, s2 = 0;
          for (var i = 0; i < d.length; i += 4) {
            var k = (d[i] >> 3) + ',' + (d[i + 1] >> 3) + ',' + (d[i + 2] >> 3);
            if (!seen[k]) { seen[k] = 1; n++; }
            var l = 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2]; s += l; s2 += l * l;
          }
          var m = s / (d.length / 4); done([n, Math.sqrt(Math.max(0, s2 / (d.length / 4) - m * m))]);
        };
        img.src = 'data:image/png;base64,' + arguments[0];''', 'args': [data, list(band)]})


def autopilot_drawn(url, profile, shots):
    with browser.Browser(profile=profile) as b:
        b.open(url + '?autopilot&scene=Gameplay&seed=1')
        wait_for(b, scene_loaded(b, 'Gameplay'), 60, 'the gameplay scene')
        wait_for(b, lambda: b.wait_for_line(lambda l: 'drove the route' in l or 'missions completed' in l, 0.1)
                 or None, 120, 'the built-in player driving level 0')
        w, h = b.js('return [innerWidth, innerHeight]')
        check(h > w, f'the page is portrait ({w}x{h})')
        import base64
        png = base64.b64decode(b.cmd('GET', '/screenshot'))
        if shots:
            with open(os.path.join(shots, 'web-portrait-driving.png'), 'wb') as f:
                f.write(png)
        colours, spread = screen_stats(b, png)
        check(colours > 40 and spread > 8,
              f'the screenshot while driving shows a drawn scene ({colours} colours, spread {spread:.1f})')
        line = autopilot_summary(b, 180)
        print(line)
        check(line.startswith('autopilot: 1/1 missions completed'), 'level 0 completed, drawn in real time')


def touch(url, profile):
    # Levels past the first unlock as they are completed: the built-in player opens them first.
    with browser.Browser(profile=profile) as b:
        b.open(url + '?autopilot&headless&seed=1')
        autopilot_summary(b, 240)
        idle_saves(b)
    with browser.Browser(profile=profile) as b:
        b.open(url + '?seed=1')
        wait_for(b, lambda: query(b, 'scene') == 'MainMenu', 60, 'the main menu')
        wait_for(b, lambda: tap(b, 'Canvas/PlayButton'), 20, 'the Play button')
        wait_for(b, scene_loaded(b, 'LevelSelection'), 30, 'level selection after a tap on Play')
        check(True, 'a touch tap on Play reaches level selection')
        level = 'Canvas/Levels/SimpleButtons/Level4'
        wait_for(b, lambda: tap(b, level) or tap(b, level.replace('Simple', 'Round')), 20, 'the level 4 button')
        time.sleep(0.5)
        wait_for(b, lambda: tap(b, 'Canvas/NextButton'), 20, 'the Next button')
        wait_for(b, scene_loaded(b, 'Gameplay'), 60, 'the gameplay scene')
        stick = 'Canvas/ExcavatorControls/BoomSwingStick'
        boom = 'Vehicles/Backhoe/Upper/Boom'

        def reach_stick():
            if css_point(b, stick):
                return True
            for path in ('Canvas/LevelStartPanel/StartButton', 'Canvas/InstructionPopUp/OkButton',
                         'Canvas/ModeButtons/WorkModeButton'):
                if tap(b, path):
                    time.sleep(0.6)
                    break
            return False
        wait_for(b, reach_stick, 60, 'the work sticks')
        before = [float(v) for v in query(b, 'euler', boom).split()]
        x, y = css_point(b, stick)
        b.touch([[('move', x, y), ('down',), ('move', x, y - 45, 200), ('pause', 1500), ('up',)]])
        time.sleep(0.3)
        after = [float(v) for v in query(b, 'euler', boom).split()]
        turned = max(abs(((a - c) + 180) % 360 - 180) for a, c in zip(after, before))
        check(turned > 2, f'a drag on the work stick moves the boom ({turned:.1f} degrees)')


def exit_page(url, profile):
    with browser.Browser(profile=profile) as b:
        b.open(url + '?seed=1')
        wait_for(b, lambda: query(b, 'scene') == 'MainMenu', 60, 'the main menu')
        wait_for(b, lambda: tap(b, 'Canvas/ExitButton'), 20, 'the Exit button')
        # The dialog takes a frame or two to answer: Yes is tapped again until the run ends.
        ended = lambda: b.wait_for_line(lambda l: 'Run ended with exit status' in l, 2)
        wait_for(b, lambda: (tap(b, 'MainMenuExitDialog/Panel/YesButton') and ended()) or ended(), 30,
                 'the run ended by the exit dialog\'s Yes button')
        check(b.wait_for_line(lambda l: 'Run ended with exit status 0' in l, 1), 'Yes ends the run with status 0')
        shown = b.js('var c = document.getElementById("canvas"), box = document.getElementById("closed");'
                     'return [getComputedStyle(c).visibility, box ? box.innerText : ""]')
        check(shown[0] == 'hidden', 'the canvas is hidden')
        check('Groundworks has closed.' in shown[1] and 'Play again' in shown[1],
              f'the page says the game has closed ({shown[1]!r})')
        import base64
        # Above the message, where the menu's title and buttons were.
        colours, spread = screen_stats(b, base64.b64decode(b.cmd('GET', '/screenshot')), (0.0, 0.35))
        check(colours == 1 and spread < 1, f'the last frame is gone from the screen ({colours} colours above the '
                                             'message)')
        b.js('document.querySelector("#closed button").click()')
        wait_for(b, lambda: query(b, 'scene') == 'MainMenu', 60, 'the main menu after Play again')
        check(not b.js('return document.getElementById("closed")'), 'Play again starts the game again')


def readme_server_code():
    """The README's example of an ad settings server that allows other origins, as it stands there."""
    text = open(os.path.join(SOURCE, 'README.md'), encoding='utf-8').read()
    m = re.search(r'must allow it \(CORS\), for\s+example\s+```\s*\n(.*?)\n```', text, re.S)
    if not m:
        raise Failure('the README has no cross-origin ad settings server example')
    block = m.group(1)
    m = re.match(r"cd server && python3 -c '(.*)'\s*$", block, re.S)
    if not m:
        raise Failure(f'the README\'s server example is not "cd server && python3 -c \'...\'":\n{block}')
    return m.group(1)


def page_with_ad_server(root, folder, address):
    """A copy of the built page whose packaged VANT Ids.json names the ad settings server, as the README
    says to set it (the package's bytes are rewritten in place: the file is the same length, refilled with
    spaces)."""
    for name in os.listdir(root):
        if os.path.splitext(name)[1] in ('.html', '.js', '.wasm', '.data'):
            shutil.copy(os.path.join(root, name), folder)
    script = open(os.path.join(folder, 'groundworks.js'), encoding='utf-8').read()
    m = re.search(r'"filename":\s*"/assets/resources/VANT Ids.json",\s*"start":\s*(\d+),\s*"end":\s*(\d+)', script)
    if not m:
        raise Failure('the page\'s package lists no /assets/resources/VANT Ids.json')
    start, end = int(m.group(1)), int(m.group(2))
    path = os.path.join(folder, 'groundworks.data')
    with open(path, 'r+b') as f:
        f.seek(start)
        doc = json.loads(f.read(end - start))
        doc['fields']['AD_SETTINGS_SERVER_URL'] = address
        new = json.dumps(doc, separators=(',', ':')).encode()
        if len(new) > end - start:
            raise Failure('the changed VANT Ids.json does not fit its place in the package')
        f.seek(start)
        f.write(new.ljust(end - start, b' '))


def start_python_server(code, port, cwd):
    proc = subprocess.Popen([sys.executable, '-c', code.replace('8000', str(port))], cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    import socket
    for _ in range(200):
        try:
            socket.create_connection(('127.0.0.1', port), 0.2).close()
            return proc
        except OSError:
            if proc.poll() is not None:
                raise Failure(f'the ad settings server did not start (status {proc.returncode})')
            time.sleep(0.05)
    proc.kill()
    raise Failure('the ad settings server did not answer')


def ad_settings_cors(root, profile):
    readme = readme_server_code()
    plain = 'import http.server as h\nh.ThreadingHTTPServer(("127.0.0.1", 8000), h.SimpleHTTPRequestHandler).serve_forever()'
    served = os.path.join(SOURCE, 'server', 'advertisement_settings', 'com.groundworksgames.constructionsite.xml')
    delay = re.search(r'<AdShowDelay Value="(\d+)"', open(served, encoding='utf-8').read()).group(1)
    local = '/data/groundworks/com.groundworksgames.constructionsite.xml'
    for name, code, allowed in (('the README\'s server', readme, True), ('a server without the header', plain, False)):
        port = browser.free_port()
        folder = tempfile.mkdtemp(prefix='gw-page-')
        server = ads = None
        try:
            page_with_ad_server(root, folder, f'http://127.0.0.1:{port}/')
            ads = start_python_server(code, port, os.path.join(SOURCE, 'server'))
            server = Server(folder)
            with browser.Browser(profile=tempfile.mkdtemp(prefix='gw-profile-', dir=profile)) as b:
                b.open(server.url + '?seed=1')
                wait_for(b, lambda: query(b, 'scene') == 'MainMenu', 60, 'the main menu')
                # The request ends either way, and the ad networks start after it.
                wait_for(b, lambda: b.wait_for_line(lambda l: 'Initializing Ads' in l, 0.1), 30,
                         'the ad networks started after the server request')
                fetched = b.wait_for_line(lambda l: f'Tring To Read Fromhttp://127.0.0.1:{port}/' in l, 1)
                if allowed:
                    check(fetched, f'{name} (port {port}, page on another) serves the ad settings to the page')
                    check(b.wait_for_line(lambda l: l.strip().endswith(f'Delay in Ads{delay}'), 5),
                          f'the page applies them (the server\'s ad delay {delay})')
                    text = open(served, encoding='utf-8').read()
                    wait_for(b, lambda: b.js('return FS.analyzePath(arguments[0]).exists ? '
                                             'FS.readFile(arguments[0], {encoding: "utf8"}) : ""', local) == text,
                             10, 'the server\'s file kept as the local copy')
                    check(True, 'and keeps them as its local copy')
                else:
                    check(not fetched, f'{name}: the browser refuses the answer')
                    check(b.wait_for_line(lambda l: 'Error Retrieving Server Ads File' in l, 5),
                          'the game reports that no server copy came')
                    copy = b.js('return FS.analyzePath(arguments[0]).exists ? '
                                'FS.readFile(arguments[0], {encoding: "utf8"}) : ""', local)
                    check(f'<AdShowDelay Value="{delay}"' not in copy, 'and goes on with its own copy')
                    check(query(b, 'scene') == 'MainMenu', 'the main menu is still up')
        finally:
            if server:
                server.close()
            if ads:
                ads.terminate()
                ads.wait(10)
            shutil.rmtree(folder, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('check', choices=['autopilot-headless', 'autopilot-drawn', 'touch', 'exit', 'ad-settings-cors'])
    ap.add_argument('--root', default=os.path.join(SOURCE, 'build', 'web', 'src', 'app'))
    ap.add_argument('--shots', help='keep screenshots in this folder')
    a = ap.parse_args()
    server = Server(a.root)
    profile = tempfile.mkdtemp(prefix='gw-profile-')
    try:
        if a.check == 'ad-settings-cors':
            ad_settings_cors(a.root, profile)
        else:
            {'autopilot-headless': autopilot_headless, 'touch': touch, 'exit': exit_page}.get(
                a.check, lambda u, p: autopilot_drawn(u, p, a.shots))(server.url, profile)
    except (Failure, browser.WebDriverError) as e:
        print(f'FAILED: {e}', file=sys.stderr)
        return 1
    finally:
        server.close()
        shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
