"""Each scene generator owns whole files, named in their "generated" key: run into a copy of assets/, it
writes exactly those files, they come out as committed (the generated files are up to date), and it touches
no other file."""
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
GENERATORS = ["scripts/gameplay-levels", "scripts/construction-site"]
FOLDERS = ("scenes", "prefabs", "resources")


def owner(path):
    try:
        with open(path, encoding="utf-8") as f:
            g = json.load(f).get("generated")
    except (ValueError, AttributeError):
        return None
    return g.split(" ")[0] if isinstance(g, str) else None


def files(root):
    out = []
    for base, _, names in os.walk(root):
        out += [os.path.relpath(os.path.join(base, n), root) for n in names]
    return sorted(out)


class GeneratorsOwnTheirFilesTest(unittest.TestCase):
    def test_each_generator_writes_only_its_own_files_and_they_are_up_to_date(self):
        owned = {g: [] for g in GENERATORS}
        for rel in files(ASSETS):
            if rel.split(os.sep)[0] in FOLDERS and rel.endswith(".json"):
                o = owner(os.path.join(ASSETS, rel))
                if o is not None:
                    self.assertIn(o, owned, f"assets/{rel} names {o}, which is not a known generator")
                    owned[o].append(rel)
        for script in GENERATORS:
            with self.subTest(script=script), tempfile.TemporaryDirectory() as tmp:
                self.assertTrue(owned[script], f"{script} owns no file")
                copy = os.path.join(tmp, "assets")
                shutil.copytree(ASSETS, copy)
                # A file is written when it is made anew: its own files are removed first, so each must be
                # written again; every other file keeps its time stamp unless the script writes it.
                for rel in owned[script]:
                    os.remove(os.path.join(copy, rel))
                before = {rel: os.stat(os.path.join(copy, rel)).st_mtime_ns for rel in files(copy)}
                run = subprocess.run([sys.executable, os.path.join(ROOT, script), copy], cwd=tmp,
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                after = files(copy)
                for rel in after:
                    if rel in owned[script]:
                        continue
                    self.assertIn(rel, before, f"{script} writes assets/{rel}, which does not name it in \"generated\"")
                    self.assertTrue(os.stat(os.path.join(copy, rel)).st_mtime_ns == before[rel],
                                    f"{script} writes assets/{rel}, which it does not own")
                for rel in owned[script]:
                    self.assertIn(rel, after, f"assets/{rel} names {script}, which no longer writes it")
                    self.assertTrue(filecmp.cmp(os.path.join(copy, rel), os.path.join(ASSETS, rel), shallow=False),
                                    f"assets/{rel} is not what {script} writes: run {script}")


if __name__ == "__main__":
    unittest.main()
