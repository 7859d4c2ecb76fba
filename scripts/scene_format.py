"""The one writer of scene, prefab and resource files (docs/scene_format.md).

Every file under assets/scenes, assets/prefabs and assets/resources is stored in this form, so a change
shows up in a diff as the few lines it touches:
- a value that fits on one line (a vector, a colour, a small component, a short list) is written on one line,
  and a longer set of plain fields (numbers, names, vectors, colours) fills a few lines;
- the lists of objects and children hold one entry per line (or per block), and so do the lists of
  components and overrides when they hold more than one;
- defaults the loader would fill in are left out (an object's "Untagged" tag, layer 0, shown, identity
  transform parts, a component's "enabled": true, empty lists) except on prefab instances, where a value
  given replaces the template's and so always means something;
- keys come in one order: the scene structure's own keys in the order the format describes them, every
  other key (component fields, record fields) in alphabetical order.

Generators write through dumps()/write(); scripts/scene-format reformats files and checks them (--check).
"""
import json
import os

WIDTH = 120
INDENT = "  "

# The structure's keys in the order a reader expects them; anything else follows alphabetically.
KEY_ORDER = [
    "generated",
    # what an entry is or addresses: a prefab copy, an override's object, an event call's target
    "prefab", "path", "target",
    # objects
    "name", "tag", "layer", "shown", "keepOnSceneLoad", "transform",
    # transforms
    "position", "rotation", "scale",
    # components, resources, event calls and links
    "type", "component", "method", "argument", "enabled",
    "fields", "overrides", "components", "children", "objects",
]
_RANK = {k: i for i, k in enumerate(KEY_ORDER)}

# Lists that hold one entry per line however short they are (the first two even with one entry).
EXPANDED_LISTS = {"objects", "children", "components", "overrides"}
ALWAYS_EXPANDED = {"objects", "children"}

_OBJECT_DEFAULTS = {"tag": "Untagged", "layer": 0, "shown": True, "keepOnSceneLoad": False}
_TRANSFORM_DEFAULTS = {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]}


def _same(a, b):
    """Equal as JSON values: true is not 1, but 1 is 1.0."""
    if isinstance(a, bool) or isinstance(b, bool):
        return type(a) is type(b) and a == b
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(_same(x, y) for x, y in zip(a, b))
    return a == b


def _strip_object(o):
    """Leaves out what the loader fills in anyway. A prefab instance keeps every value it gives."""
    if not isinstance(o, dict):
        return o
    instance = "prefab" in o
    if not instance:
        for k, d in _OBJECT_DEFAULTS.items():
            if k in o and _same(o[k], d):
                del o[k]
        t = o.get("transform")
        if isinstance(t, dict):
            for k, d in _TRANSFORM_DEFAULTS.items():
                if k in t and _same(t[k], d):
                    del t[k]
            if not t:
                del o["transform"]
    for c in o.get("components", []) if isinstance(o.get("components"), list) else []:
        if isinstance(c, dict):
            if "enabled" in c and _same(c["enabled"], True):
                del c["enabled"]
            if "fields" in c and c["fields"] == {}:
                del c["fields"]
    for k in ("components", "children", "overrides"):
        if k in o and o[k] == []:
            del o[k]
    for c in o.get("children", []) if isinstance(o.get("children"), list) else []:
        _strip_object(c)
    return o


def normalise(doc):
    """The document without the defaults the loader fills in (changes and returns doc)."""
    if isinstance(doc, dict) and isinstance(doc.get("objects"), list):
        for o in doc["objects"]:
            _strip_object(o)
    elif isinstance(doc, dict) and ("name" in doc or "prefab" in doc) and "type" not in doc:
        _strip_object(doc)
    return doc


def _key(k):
    return (_RANK.get(k, len(KEY_ORDER)), k)


def _scalar(v):
    return json.dumps(v, ensure_ascii=False)


def _one_line(v):
    if isinstance(v, dict):
        if not v:
            return "{}"
        return "{ " + ", ".join(f"{_scalar(k)}: {_one_line(v[k])}" for k in sorted(v, key=_key)) + " }"
    if isinstance(v, list):
        return "[" + ", ".join(_one_line(x) for x in v) + "]"
    return _scalar(v)


def _is_scalar(v):
    return not isinstance(v, (dict, list))


def _is_simple(v):
    return _is_scalar(v) or (isinstance(v, list) and all(_is_scalar(x) for x in v) and len(_one_line(v)) <= 40)


def _fill(items, indent):
    """Items separated by commas, as many to a line as fit."""
    lines, cur = [], indent
    for i, item in enumerate(items):
        s = item + ("," if i + 1 < len(items) else "")
        if cur != indent and len(cur) + 1 + len(s) > WIDTH:
            lines.append(cur)
            cur = indent
        cur += ("" if cur == indent else " ") + s
    return lines + [cur]


def _must_expand(key, v):
    return isinstance(v, list) and len(v) > (0 if key in ALWAYS_EXPANDED else 1) and key in EXPANDED_LISTS


def _block(v, indent, head, tail, key=None):
    """v written after `head` (the indent and the key) and followed by `tail` (a comma or nothing)."""
    expand = isinstance(v, list) and _must_expand(key, v)
    if isinstance(v, dict) and any(_must_expand(k, v.get(k)) for k in EXPANDED_LISTS):
        expand = True
    if not expand:
        line = _one_line(v)
        if len(head) + len(line) + len(tail) <= WIDTH or _is_scalar(v):
            return [head + line + tail]
    inner = indent + INDENT
    if isinstance(v, dict) and isinstance(v.get("fields"), dict) and v["fields"] and \
            all(_is_scalar(x) for k, x in v.items() if k != "fields"):
        # A component or an override: what it is on the first line, its fields below.
        keys = [k for k in sorted(v, key=_key) if k != "fields"]
        opening = head + "{ " + "".join(f"{_scalar(k)}: {_one_line(v[k])}, " for k in keys) + '"fields": {'
        if len(opening) <= WIDTH:
            body = _block(v["fields"], indent, indent, "")
            if len(body) == 1:
                body = ["", inner + body[0].strip()[2:-2], ""]
            return [opening] + body[1:-1] + [indent + "} }" + tail]
    if isinstance(v, dict) and len(v) > 1 and all(_is_simple(x) for x in v.values()):
        # Plain values (numbers, names, vectors, colours) fill their lines, a few to a line.
        items = [f"{_scalar(k)}: {_one_line(v[k])}" for k in sorted(v, key=_key)]
        return [head + "{"] + _fill(items, inner) + [indent + "}" + tail]
    if isinstance(v, dict):
        keys = sorted(v, key=_key)
        lines = [head + "{"]
        for i, k in enumerate(keys):
            lines += _block(v[k], inner, f"{inner}{_scalar(k)}: ", "," if i + 1 < len(keys) else "", k)
        return lines + [indent + "}" + tail]
    if all(_is_scalar(x) for x in v) and key not in EXPANDED_LISTS:
        # A long list of numbers or names: filled line by line.
        return [head + "["] + _fill([_scalar(x) for x in v], inner) + [indent + "]" + tail]
    lines = [head + "["]
    for i, x in enumerate(v):
        lines += _block(x, inner, inner, "," if i + 1 < len(v) else "")
    return lines + [indent + "]" + tail]


def dumps(doc):
    """The file text of a scene, prefab or resource document (with the final newline)."""
    doc = normalise(json.loads(json.dumps(doc)))
    return "\n".join(_block(doc, "", "", "")) + "\n"


def write(path, doc):
    text = dumps(doc)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return text


# ---- generated files ------------------------------------------------------------------------------------
# A generator owns whole prefab files. Each names the script in its first key; the scene that instances
# the prefab holds any hand-made change as overrides of that instance.


def _relink(v, at, roots):
    """Scene paths written by a generator, made right for a prefab placed at scene path `at`: its own
    objects relative to its root ("." is the root), the rest of the scene from the scene root ("/...")."""
    if isinstance(v, str):
        if v == at:
            return "."
        if v.startswith(at + "/"):
            return v[len(at) + 1:]
        if v.split("/")[0] in roots:
            return "/" + v
        return v
    if isinstance(v, list):
        return [_relink(x, at, roots) for x in v]
    if isinstance(v, dict):
        # An event call's method and component, a link's component type: names, never paths.
        return {k: (x if k in ("component", "method") else _relink(x, at, roots)) for k, x in v.items()}
    return v


def _relink_object(o, at, roots):
    for c in o.get("components", []):
        if "fields" in c:
            c["fields"] = _relink(c["fields"], at, roots)
    for ov in o.get("overrides", []):
        if "fields" in ov:
            ov["fields"] = _relink(ov["fields"], at, roots)
    for ch in o.get("children", []):
        _relink_object(ch, at, roots)


def scene_roots(scene_path):
    """The names of a scene's root objects (a prefab copy without a name of its own is named by its template)."""
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    prefabs = os.path.join(os.path.dirname(os.path.dirname(scene_path)), "prefabs")
    names = set()
    for o in scene["objects"]:
        if "name" in o:
            names.add(o["name"])
        else:
            # A generated template is named like its file, and may not be written yet.
            path = os.path.join(prefabs, o["prefab"] + ".json")
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    names.add(json.load(f).get("name", o["prefab"]))
            else:
                names.add(o["prefab"])
    return names


def write_generated(assets, name, obj, script, at, roots):
    """Writes assets/prefabs/<name>.json, owned by `script`: `obj` is the content as it sits in the scene at
    path `at` (its links are scene paths), `roots` the scene's root names."""
    obj = json.loads(json.dumps(obj))
    _relink_object(obj, at, roots)
    doc = {"generated": f"{script} writes this file; hand edits belong in the overrides of the scene that "
                        "instances it"}
    doc.update(obj)
    return write(os.path.join(assets, "prefabs", name + ".json"), doc)
