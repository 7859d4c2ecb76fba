"""scripts/construction-site --scale N --out DIR: a copy of the assets whose gameplay scene holds N times the
houses, trees, parked machines and street lamps, the extra ones in blocks round the site where nothing
stands on anything else, and the game's own assets left as they are."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
SCRIPT = os.path.join(ROOT, "scripts", "construction-site")
CORE = 160  # the game's own town lies inside +-CORE metres

# Footprints (x, z) of what the town places, before turning by the object's yaw.
HOUSE, TREE, LAMP, MACHINE = (8, 8), (1, 1), (0.5, 0.5), (3, 9)


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def stamps(root):
    out = {}
    for base, _, names in os.walk(root):
        for n in names:
            p = os.path.join(base, n)
            out[os.path.relpath(p, root)] = os.stat(p).st_mtime_ns
    return out


def kind(o):
    prefab = o.get("prefab", "")
    if prefab.startswith("Tree"):
        return "trees"
    if prefab == "StreetLamp":
        return "lamps"
    if o.get("name", "").startswith("Parked"):
        return "machines"
    models = [c["fields"].get("model", "") for c in o.get("components", []) if c["type"] == "ModelRenderer"]
    if any(m.startswith("models/tree_") for m in models):
        return "trees"
    if any(m.startswith(("models/house_", "models/shop")) for m in models):
        return "houses"
    return None


def count(objects):
    out = {"houses": 0, "trees": 0, "lamps": 0, "machines": 0}
    for o in objects:
        k = kind(o)
        if k:
            out[k] += 1
    return out


def box(o, size):
    t = o.get("transform", {})
    x, _, z = t.get("position", [0, 0, 0])
    yaw = round(t.get("rotation", [0, 0, 0])[1]) % 180
    w, d = size if yaw == 0 else (size[1], size[0])
    return (x - w / 2, z - d / 2, x + w / 2, z + d / 2)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


class TownTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.tmp.name, "assets")
        cls.before = stamps(ASSETS)
        cls.result = run(ASSETS, "--scale", "10", "--out", cls.out)
        with open(os.path.join(ASSETS, "scenes", "Gameplay.json"), encoding="utf-8") as f:
            cls.own = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_games_own_assets_are_left_alone(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.assertEqual(stamps(ASSETS), self.before)

    def test_ten_times_each_kind_round_the_site_with_nothing_on_anything_else(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with open(os.path.join(self.out, "prefabs", "Town.json"), encoding="utf-8") as f:
            town = json.load(f)
        self.assertTrue(town["generated"].startswith("scripts/construction-site"))
        roots = {o.get("name", o.get("prefab")): o for o in self.own["objects"]}
        own = count(roots["Scenery"]["children"])
        own["machines"] = len(roots["Vehicles"]["children"])
        self.assertTrue(all(own.values()), own)
        added = count(town["children"])
        self.assertEqual({k: own[k] + added[k] for k in own}, {k: 10 * v for k, v in own.items()})

        size = {"houses": HOUSE, "trees": TREE, "lamps": LAMP, "machines": MACHINE}
        placed = [(o["name"], box(o, size[kind(o)])) for o in town["children"] if kind(o)]
        roads = [box(r, (r["transform"]["scale"][0], r["transform"]["scale"][2]))
                 for r in next(c for c in town["children"] if c["name"] == "Roads")["children"]]
        for name, b in placed:
            self.assertFalse(max(abs(b[0]), abs(b[2])) < CORE and max(abs(b[1]), abs(b[3])) < CORE,
                             f"{name} stands in the game's own town")
            self.assertFalse(any(overlap(b, r) for r in roads), f"{name} stands on a road")
        placed.sort(key=lambda p: p[1][0])
        for i, (name, b) in enumerate(placed):
            for other, c in placed[i + 1:]:
                if c[0] >= b[2]:
                    break
                self.assertFalse(overlap(b, c), f"{name} and {other} stand on each other")

        with open(os.path.join(self.out, "scenes", "Gameplay.json"), encoding="utf-8") as f:
            scene = json.load(f)
        self.assertIn({"prefab": "Town"}, scene["objects"])
        self.assertEqual([o for o in scene["objects"] if o != {"prefab": "Town"} and o.get("name") != "Ground"],
                         [o for o in self.own["objects"] if o.get("name") != "Ground"])

    @unittest.skipUnless(os.environ.get("GW_GAME"), "GW_GAME names no game binary")
    def test_the_game_plays_a_level_on_it(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with tempfile.TemporaryDirectory() as data:
            run = subprocess.run([os.environ["GW_GAME"], "--headless", "--autopilot", "--seed", "1", "--data-dir", data,
                                  "--assets", self.out, "--scene", "Gameplay"], capture_output=True, text=True,
                                 timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout[-2000:] + run.stderr[-2000:])
        self.assertIn("1/1 missions completed", run.stdout)

    def test_refuses_to_grow_the_games_own_site_or_write_over_another_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args, why in [(["--scale", "10"], "--scale needs --out"),
                              (["--scale", "0", "--out", os.path.join(tmp, "a")], "at least 1"),
                              (["--scale", "10", "--out", ASSETS], "another folder"),
                              (["--scale", "10", "--out", tmp], "not an assets folder")]:
                with self.subTest(args=args):
                    r = run(ASSETS, *args)
                    self.assertNotEqual(r.returncode, 0)
                    self.assertIn(why, r.stderr)
            self.assertEqual(os.listdir(tmp), [])
        self.assertEqual(stamps(ASSETS), self.before)


if __name__ == "__main__":
    unittest.main()
