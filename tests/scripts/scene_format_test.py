"""The one writer of scene files (scripts/scene_format.py): same content, one layout."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import scene_format  # noqa: E402

SCENE = {"objects": [
    {"children": [
        {"name": "Post", "tag": "Untagged", "layer": 0, "shown": True, "keepOnSceneLoad": False,
         "transform": {"position": [0, 0, 0], "rotation": [0.0, 0, 0], "scale": [1, 1, 1]},
         "components": [{"fields": {"mesh": "Box", "color": [1, 0.5, 0, 1]}, "enabled": True, "type": "MeshRenderer"},
                        {"type": "Light", "fields": {}}],
         "children": []},
        {"prefab": "MenuButton", "shown": True, "layer": 0, "transform": {"position": [0, 0, 0]},
         "overrides": [{"path": "Icon", "shown": True, "component": "Button", "enabled": True}],
         "children": [], "components": []},
    ], "name": "Gate", "layer": 2, "shown": False, "transform": {"position": [1.5, 0, -4], "scale": [1, 1, 1]}},
    {"name": "Hint", "components": [{"type": "Text", "fields": {"text": "Grüße — “OK”", "onClick": [
        {"argument": "Store", "method": "Load", "component": "SceneFlowButtons", "target": "Canvas"}
        for _ in range(3)]}}]},
    {"name": "Dots", "components": [{"type": "Path", "fields": {"points": list(range(60))}}]},
    {"name": "Panel", "components": [{"type": "RectTransform", "fields": {
        "sizeDelta": [640, 84], "pivot": [0.5, 0.5], "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
        "anchoredPosition": [0, 95], "localScale": [1, 1, 1], "name": "Row"}}]},
]}


class SceneFormatTest(unittest.TestCase):
    def test_keeps_content_and_leaves_out_only_defaults_the_loader_fills_in(self):
        out = json.loads(scene_format.dumps(SCENE))
        gate = out["objects"][0]
        self.assertEqual(gate["layer"], 2)
        self.assertIs(gate["shown"], False)
        self.assertEqual(gate["transform"], {"position": [1.5, 0, -4]})
        post = gate["children"][0]
        self.assertEqual(post, {"name": "Post", "components": [
            {"type": "MeshRenderer", "fields": {"color": [1, 0.5, 0, 1], "mesh": "Box"}}, {"type": "Light"}]})
        # On a prefab copy a value replaces the template's, so "shown": true or a zero position is kept;
        # so is every key of an override.
        copy = gate["children"][1]
        self.assertEqual(copy, {"prefab": "MenuButton", "shown": True, "layer": 0, "transform": {"position": [0, 0, 0]},
                                "overrides": [{"path": "Icon", "shown": True, "component": "Button", "enabled": True}]})
        self.assertEqual(out["objects"][1:], SCENE["objects"][1:])

    def test_writes_one_layout_whatever_the_input_order_and_again_the_same(self):
        text = scene_format.dumps(SCENE)
        shuffled = json.loads(json.dumps(SCENE, sort_keys=True))
        self.assertEqual(scene_format.dumps(shuffled), text)
        self.assertEqual(scene_format.dumps(json.loads(text)), text)
        lines = text.splitlines()
        # Vectors, colours and small components on one line; structure keys first, fields alphabetically.
        self.assertIn('      "transform": { "position": [1.5, 0, -4] },', lines)
        self.assertIn('            { "type": "MeshRenderer", "fields": { "color": [1, 0.5, 0, 1], "mesh": "Box" } },', lines)
        self.assertIn('{ "target": "Canvas", "component": "SceneFlowButtons", "method": "Load", "argument": "Store" },',
                      [s.strip() for s in lines])
        self.assertIn('"overrides": [{ "path": "Icon", "shown": true, "component": "Button", "enabled": true }]',
                      [s.strip() for s in lines])
        self.assertIn('"text": "Grüße — “OK”"', text)
        self.assertTrue(all(len(s) <= scene_format.WIDTH for s in lines), max(lines, key=len))
        # A component that does not fit on a line: its type on the first, its plain fields filling the next.
        panel = lines.index('        { "type": "RectTransform", "fields": {')
        self.assertEqual(lines[panel + 1], '          "name": "Row", "anchorMax": [0.5, 0.5], "anchorMin": [0.5, 0.5], '
                                           '"anchoredPosition": [0, 95],')
        self.assertEqual(lines[panel + 2], '          "localScale": [1, 1, 1], "pivot": [0.5, 0.5], "sizeDelta": [640, 84]')
        self.assertEqual(lines[panel + 3], '        } }')
        self.assertIn('        { "type": "Text", "fields": {', lines)
        # A long list of numbers is filled, not one number a line.
        points = next(i for i, s in enumerate(lines) if s.strip() == '"points": [')
        self.assertTrue(lines[points + 1].strip().startswith("0, 1, 2, 3,"), lines[points + 1])
        self.assertEqual(lines[points + 4].strip(), "]")


if __name__ == "__main__":
    unittest.main()
