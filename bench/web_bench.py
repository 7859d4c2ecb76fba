#!/usr/bin/env python3
"""Browser build figures, on the local server in headless chromium (SwiftShader WebGL 2): the download size
(gzip), the time from the page opening to the splash and to the main menu, and the Gameplay frame time at a
given size and quality (frames counted by the page's animation frames over a window of seconds).

  python3 bench/web_bench.py [--size 1280x577] [--quality high] [--seconds 10] [--runs 3]
(scripts/web --build-only first.)"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'web'))
import browser  # noqa: E402
import web_test  # noqa: E402

FRAMES = '''var done = arguments[1], n = 0, start = performance.now(), seconds = arguments[0];
  function tick(t) { n++; if (t - start < seconds * 1000) requestAnimationFrame(tick); else done([n, t - start]); }
  requestAnimationFrame(tick);'''


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', default=os.path.join(SOURCE, 'build', 'web', 'src', 'app'))
    ap.add_argument('--size', default='1280x577')
    ap.add_argument('--quality', default='high')
    ap.add_argument('--seconds', type=float, default=10)
    ap.add_argument('--runs', type=int, default=3)
    a = ap.parse_args()
    w, h = (int(v) for v in a.size.split('x'))
    sizes = subprocess.run([sys.executable, os.path.join(SOURCE, 'web', 'serve.py'), a.root, '--prepare-only'],
                           capture_output=True, text=True, check=True).stdout
    print(sizes.rstrip())
    server = web_test.Server(a.root)
    menus, splashes, frames = [], [], []
    try:
        for _ in range(a.runs):
            with browser.Browser(phone=False, width=w, height=h) as b:
                b.open(server.url + '?seed=1')
                web_test.wait_for(b, lambda: web_test.query(b, 'scene') == 'MainMenu', 60, 'the main menu')
                marks = dict(b.js('return performance.getEntriesByType("mark").map(m => [m.name, m.startTime])'))
                splashes.append(marks.get('scene:Splash', float('nan')))
                menus.append(marks.get('scene:MainMenu', float('nan')))
            with browser.Browser(phone=False, width=w, height=h) as b:
                b.open(server.url + f'?seed=1&scene=Gameplay&quality={a.quality}')
                web_test.wait_for(b, lambda: web_test.query(b, 'scene') == 'Gameplay', 60, 'the gameplay scene')
                time.sleep(3)  # past the first frames' uploads
                cw, ch = b.js('var c = document.getElementById("canvas"); return [c.width, c.height]')
                n, ms = b.cmd('POST', '/execute/async', {'script': FRAMES, 'args': [a.seconds]}, timeout=120)
                frames.append(ms / n)
    finally:
        server.close()
    print(f'splash shown after {statistics.median(splashes):.0f} ms, main menu after '
          f'{statistics.median(menus):.0f} ms (median of {a.runs}; {", ".join(f"{m:.0f}" for m in menus)})')
    print(f'Gameplay frame at {cw}x{ch}, quality {a.quality}: {statistics.median(frames):.1f} ms '
          f'({1000 / statistics.median(frames):.1f} fps; runs {", ".join(f"{f:.1f}" for f in frames)})')
    return 0


if __name__ == '__main__':
    sys.exit(main())
