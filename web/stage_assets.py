#!/usr/bin/env python3
"""The assets as the browser build packs them: the same files, smaller where the picture stays the same.

  python3 web/stage_assets.py ASSETS OUT [--glyphs src/platform/ui/ui_fonts.h]

- fonts (*.ttf) are cut down to the characters the game bakes into its UI atlas (UiFonts::kGlyphRanges),
  without hinting and layout tables (the atlas reads neither); names and licence stay
- PNG files are recompressed losslessly (optipng: the same pixels, smaller files)
- everything else is copied as it is

OUT ends up holding exactly these files; one is made again only when its source is newer, so a second run
is quick."""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys


def glyph_ranges(header):
    """The unicodes argument for pyftsubset from the header's kGlyphRanges pairs."""
    text = open(header, encoding='utf-8').read()
    m = re.search(r'kGlyphRanges\[\]\s*=\s*\{([^}]*)\}', text)
    if not m:
        sys.exit(f'stage_assets: no kGlyphRanges in {header}')
    values = [int(v, 0) for v in m.group(1).replace(' ', '').split(',') if v]
    if not values or values[-1] != 0 or len(values) % 2 != 1:
        sys.exit(f'stage_assets: kGlyphRanges in {header} is not pairs ended by 0')
    pairs = zip(values[:-1:2], values[1:-1:2])
    return ','.join(f'U+{a:04X}-{b:04X}' for a, b in pairs)


def tool(name):
    path = shutil.which(name)
    if not path:
        sys.exit(f'stage_assets: {name} is missing (scripts/deps installs it)')
    return path


def fresh(src, dst):
    return os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('assets')
    ap.add_argument('out')
    ap.add_argument('--glyphs', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src',
                                                     'platform', 'ui', 'ui_fonts.h'))
    a = ap.parse_args()
    unicodes = glyph_ranges(a.glyphs)
    subset, optipng = tool('pyftsubset'), tool('optipng')
    wanted, jobs = set(), []
    for folder, _, files in os.walk(a.assets):
        rel = os.path.relpath(folder, a.assets)
        os.makedirs(os.path.join(a.out, rel), exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            dst = os.path.normpath(os.path.join(a.out, rel, name))
            wanted.add(dst)
            if not fresh(src, dst):
                jobs.append((src, dst))

    def make(job):
        src, dst = job
        ext = os.path.splitext(src)[1].lower()
        tmp = dst + '.tmp' + ext
        if ext == '.ttf':
            subprocess.run([subset, src, f'--unicodes={unicodes}', '--layout-features=', '--no-hinting',
                            '--name-IDs=*', '--name-languages=*', f'--output-file={tmp}'], check=True,
                           capture_output=True)
        elif ext == '.png':
            subprocess.run([optipng, '-quiet', '-o5', '-strip', 'all', '-out', tmp, src], check=True)
        else:
            shutil.copyfile(src, tmp)
        os.replace(tmp, dst)

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for f in [pool.submit(make, j) for j in jobs]:
            f.result()
    # Files whose source went away go too.
    for folder, _, files in os.walk(a.out):
        for name in files:
            path = os.path.normpath(os.path.join(folder, name))
            if path not in wanted:
                os.remove(path)
    return 0


if __name__ == '__main__':
    sys.exit(main())
