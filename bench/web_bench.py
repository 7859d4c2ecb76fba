#!/usr/bin/env python3
"""Browser build figures, on the local server in headless chromium (SwiftShader WebGL 2):

  size    the download (gzip), file by file
  load    the time from the page opening to the splash and to the main menu (page timeline marks)
  frame   the Gameplay frame in the browser against the native build on llvmpipe, at the same size,
          quality and hour, in interleaved rounds (browser, native, browser, ...). Both sides are the same
          runner code reporting the same figure at the end of the run ("Frame times after the first 3 s"):
          the real time from one frame to the next, unpaced (the browser's animation frames without the
          display's limit, the native window with --unpaced under xvfb with LIBGL_ALWAYS_SOFTWARE=1).

  python3 bench/web_bench.py [size] [load] [frame] [--rounds 9] [--load-runs 5] [--seconds 10]
                             [--window 1280x577] [--quality high] [--native build/default/src/app/groundworks]
(scripts/web --build-only and cmake --build --preset default --target groundworks first; no section named
runs all three.)"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'web'))
import browser  # noqa: E402
import web_test  # noqa: E402

# Animation frames as fast as the page makes them, not held to the display's refresh.
UNPACED = ['--disable-gpu-vsync', '--disable-frame-rate-limit']
FRAME_LINE = re.compile(r'Frame times after the first \S+ s: (\d+) frames, median ([\d.]+) ms '
                        r'\(10% ([\d.]+), 90% ([\d.]+)\)')


def spread(values, unit='ms', digits=1):
    v = sorted(values)
    return (f'median {statistics.median(v):.{digits}f} {unit} [{v[0]:.{digits}f}–{v[-1]:.{digits}f}], '
            f'{len(v)} runs')


def size_section(root):
    out = subprocess.run([sys.executable, os.path.join(SOURCE, 'web', 'serve.py'), root, '--prepare-only'],
                         capture_output=True, text=True, check=True).stdout
    print('Download:')
    print(out.rstrip())


def load_section(server, runs, w, h):
    rows = {'scene:Splash': [], 'drawn:Splash': [], 'scene:MainMenu': [], 'drawn:MainMenu': []}
    for _ in range(runs):
        with browser.Browser(phone=False, width=w, height=h) as b:
            b.open(server.url + '?seed=1')
            web_test.wait_for(b, lambda: web_test.query(b, 'scene') == 'MainMenu', 60, 'the main menu')
            web_test.wait_for(b, lambda: b.js('return performance.getEntriesByName("drawn:MainMenu").length'), 10,
                              'the main menu drawn')
            marks = dict(b.js('return performance.getEntriesByType("mark").map(m => [m.name, m.startTime])'))
            for name, into in rows.items():
                into.append(marks.get(name, float('nan')))
    for name, values in rows.items():
        kind, scene = name.split(':')
        print(f'{scene} {"loaded" if kind == "scene" else "drawn"} after the page opened: '
              f'{spread(values, digits=0)}')


def web_frame(server, w, h, quality, seconds):
    with browser.Browser(phone=False, width=w, height=h, extra_args=UNPACED) as b:
        b.open(server.url + f'?seed=1&scene=Gameplay&quality={quality}&time-of-day=12&seconds={seconds}')
        web_test.wait_for(b, lambda: web_test.query(b, 'scene') == 'Gameplay', 60, 'the gameplay scene')
        time.sleep(1)
        size = tuple(b.js('var c = document.getElementById("canvas"); return [c.width, c.height]'))
        line = b.wait_for_line(lambda l: FRAME_LINE.search(l) is not None, 60 + seconds * 3)
        if not line:
            b.console()
            raise RuntimeError('the page reported no frame times; its console ended with:\n' +
                               '\n'.join(b.lines[-20:]))
        return FRAME_LINE.search(line), size


def native_frame(binary, size, quality, seconds):
    folder = tempfile.mkdtemp(prefix='gw-bench-native-')
    try:
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE='1')
        cmd = ['xvfb-run', '-a', '-s', f'-screen 0 {max(size[0], 1280)}x{max(size[1], 720)}x24', binary,
               '--data-dir', folder, '--scene', 'Gameplay', '--seed', '1', '--quality', quality,
               '--time-of-day', '12', '--screen-size', f'{size[0]}x{size[1]}', '--seconds', str(seconds),
               '--unpaced']
        out = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=120 + seconds * 3)
        text = out.stdout + out.stderr
        m = FRAME_LINE.search(text)
        if not m:
            raise RuntimeError(f'the native run reported no frame times (status {out.returncode}):\n' +
                               '\n'.join(text.splitlines()[-20:]))
        renderer = re.search(r'Renderer: (llvmpipe[^\n]*)', text)
        return m, renderer.group(1) if renderer else 'not llvmpipe'
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def frame_section(server, binary, rounds, w, h, quality, seconds):
    web, native, ratios = [], [], []
    size, renderer = None, ''
    for i in range(rounds):
        m, canvas = web_frame(server, w, h, quality, seconds)
        size = size or canvas
        if canvas != size:
            raise RuntimeError(f'the canvas changed size between rounds ({size} then {canvas})')
        n, renderer = native_frame(binary, size, quality, seconds)
        web.append(float(m.group(2)))
        native.append(float(n.group(2)))
        ratios.append(web[-1] / native[-1])
        print(f'  round {i + 1}: browser {web[-1]:.2f} ms ({m.group(1)} frames, 10% {m.group(3)}, 90% {m.group(4)}), '
              f'native {native[-1]:.2f} ms ({n.group(1)} frames, 10% {n.group(3)}, 90% {n.group(4)})', flush=True)
    print(f'Gameplay frame at {size[0]}x{size[1]}, quality {quality}, unpaced:')
    print(f'  browser (SwiftShader WebGL 2): {spread(web, digits=2)}')
    print(f'  native ({renderer}): {spread(native, digits=2)}')
    print(f'  browser / native: {statistics.median(web) / statistics.median(native):.2f} '
          f'(per round: {spread(ratios, unit="", digits=2)})')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('sections', nargs='*', choices=[[], 'size', 'load', 'frame'], default=[])
    ap.add_argument('--root', default=os.path.join(SOURCE, 'build', 'web', 'src', 'app'))
    ap.add_argument('--native', default=os.path.join(SOURCE, 'build', 'default', 'src', 'app', 'groundworks'))
    ap.add_argument('--window', default='1280x577', help="the browser window's size (the canvas fills it)")
    ap.add_argument('--quality', default='high', choices=['low', 'high'])
    ap.add_argument('--seconds', type=float, default=10, help='length of each frame round (the first 3 s '
                    'are not counted)')
    ap.add_argument('--rounds', type=int, default=9)
    ap.add_argument('--load-runs', type=int, default=5)
    a = ap.parse_args()
    sections = a.sections or ['size', 'load', 'frame']
    w, h = (int(v) for v in a.window.split('x'))
    if 'size' in sections:
        size_section(a.root)
    server = web_test.Server(a.root)
    try:
        if 'load' in sections:
            load_section(server, a.load_runs, w, h)
        if 'frame' in sections:
            frame_section(server, a.native, a.rounds, w, h, a.quality, a.seconds)
    finally:
        server.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
