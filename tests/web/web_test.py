#!/usr/bin/env python3
"""The browser build in Debian's chromium (headless, SwiftShader WebGL 2, a 412x915 phone at DPR 2.625 with
touch), served from 127.0.0.1. One check per run:

  autopilot-headless  the built-in player completes 6/6 missions in the page without drawing; what it
                      earned (coins, diamonds, unlocked levels) survives a reload and a new browser session
                      on the same profile
  autopilot-drawn     the built-in player completes level 0 drawn in real time; a portrait screenshot while
                      it drives shows a drawn scene
  touch               a touch tap on Play reaches level selection; a drag on a work stick moves the boom
"""
import argparse
import os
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
    w, h, cw, ch = b.js('var c = document.getElementById("canvas"); var r = c.getBoundingClientRect();'
                        'return [c.width, c.height, r.width, r.height]')
    return x * cw / w, (h - y) * ch / h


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


def screen_stats(b, png):
    """Decodes the screenshot in the page (a 2D canvas) and returns (distinct colours, luminance spread) of
    its middle band, where the 3D scene is."""
    import base64
    data = base64.b64encode(png).decode()
    return b.cmd('POST', '/execute/async', {'script': '''
        var done = arguments[1]; var img = new Image();
        img.onload = function () {
          var w = 120, h = Math.round(120 * img.height / img.width), c = document.createElement('canvas');
          c.width = w; c.height = h; var g = c.getContext('2d'); g.drawImage(img, 0, 0, w, h);
          var d = g.getImageData(0, Math.round(h * 0.3), w, Math.round(h * 0.5)).data, seen = {}, n = 0, s = 0, s2 = 0;
          for (var i = 0; i < d.length; i += 4) {
            var k = (d[i] >> 3) + ',' + (d[i + 1] >> 3) + ',' + (d[i + 2] >> 3);
            if (!seen[k]) { seen[k] = 1; n++; }
            var l = 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2]; s += l; s2 += l * l;
          }
          var m = s / (d.length / 4); done([n, Math.sqrt(Math.max(0, s2 / (d.length / 4) - m * m))]);
        };
        img.src = 'data:image/png;base64,' + arguments[0];''', 'args': [data]})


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


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('check', choices=['autopilot-headless', 'autopilot-drawn', 'touch'])
    ap.add_argument('--root', default=os.path.join(SOURCE, 'build', 'web', 'src', 'app'))
    ap.add_argument('--shots', help='keep screenshots in this folder')
    a = ap.parse_args()
    server = Server(a.root)
    profile = tempfile.mkdtemp(prefix='gw-profile-')
    try:
        {'autopilot-headless': autopilot_headless, 'touch': touch}.get(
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
