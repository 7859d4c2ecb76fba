#include "platform/core/scene_loader.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/core/asset_names.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace gw {

using json = nlohmann::json;

namespace {

struct FieldValue {
    const FieldDesc* field = nullptr;
    json value;
    int linkRoot = -1;
    std::string file;  // where the value was written, for errors
};

struct ComponentEntry {
    const ComponentType* type = nullptr;
    bool enabled = true;
    std::vector<FieldValue> fields;
};

struct NodeEntry {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool shown = true;
    bool keep = false;
    Vec3 position{};
    Vec3 rotation{};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentEntry> components;
    std::vector<NodeEntry> children;
    std::vector<int> linkRoots;  // links of these prefab copies are relative to this object
};

}  // namespace

struct ParsedScene {
    std::string name;
    std::string file;
    std::vector<NodeEntry> roots;
    int linkRoots = 0;
    int objects = 0;
    int components = 0;
};

namespace {

// ---- Field values ----

// Objects by path, once the tree exists. Scene links are paths from a scene root; links written inside a
// prefab are relative to that prefab copy's root ("." is the root itself). A path that starts with '/' is
// from the scene root wherever it is written: a part of one scene kept in a prefab of its own links to the
// rest of that scene.
struct LinkResolver {
    Scene* scene = nullptr;
    std::vector<GameObject*> roots;

    GameObject* Find(const std::string& path, int linkRoot) const {
        if (path.size() > 1 && path[0] == '/') return scene->FindPath(std::string_view(path).substr(1));
        if (linkRoot < 0) return path.empty() ? nullptr : scene->FindPath(path);
        GameObject* root = roots.at(static_cast<size_t>(linkRoot));
        if (!root) return nullptr;
        std::string_view rel = path;
        if (rel == ".") return root;
        if (rel.starts_with("./")) rel.remove_prefix(2);
        Transform* t = root->transform().Find(rel);
        return t ? &t->gameObject() : nullptr;
    }
};

// Where a value stands, for errors; with a resolver the value is also written (links resolved).
struct ValueContext {
    std::string file;
    std::string path;
    std::string field;
    int linkRoot = -1;
    const LinkResolver* resolver = nullptr;
};

// Object names and field keys come from the file: a line names them escaped and cut short.
[[noreturn]] void FailValue(const ValueContext& c, const std::string& problem) {
    std::string msg = c.file + ": ";
    if (!c.path.empty()) msg += log::Clip(c.path) + ": ";
    if (!c.field.empty()) msg += log::Clip(c.field) + ": ";
    constexpr size_t kMaxProblem = 600;
    if (problem.size() > kMaxProblem) {
        msg += problem.substr(0, kMaxProblem) + "...";
    } else {
        msg += problem;
    }
    throw SceneFileError(msg);
}

// A short picture of a refused value: never the whole of a huge or deeply nested one.
void Sketch(const json& v, std::string& out, size_t budget) {
    if (out.size() >= budget) return;
    if (v.is_string()) {
        out += log::Quote(v.get_ref<const std::string&>(), 40);
    } else if (v.is_array() || v.is_object()) {
        out += v.is_array() ? '[' : '{';
        size_t n = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++n) {
            if (out.size() >= budget) {
                out += "... (" + std::to_string(v.size()) + " items)";
                break;
            }
            if (n) out += ',';
            if (v.is_object()) out += log::Quote(it.key(), 40) + ':';
            Sketch(*it, out, budget);
        }
        out += v.is_array() ? ']' : '}';
    } else {
        out += v.dump();
    }
}

std::string Describe(const json& v) {
    std::string s;
    Sketch(v, s, 40);
    return s;
}

ValueContext At(const ValueContext& c, const std::string& suffix) {
    ValueContext s = c;
    s.field += suffix;
    return s;
}

int ReadInt(const json& v, const ValueContext& c) {
    double d = 0;
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        auto i = v.get<long long>();
        if (i < INT_MIN || i > INT_MAX) FailValue(c, "the number " + Describe(v) + " is out of range");
        return static_cast<int>(i);
    }
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX))
            FailValue(c, "the number " + Describe(v) + " is out of range");
        return static_cast<int>(v.get<unsigned long long>());
    }
    if (v.is_number_float()) {
        d = v.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    FailValue(c, "expected a whole number, got " + Describe(v));
}

double ReadNumber(const json& v, const ValueContext& c) {
    if (!v.is_number()) FailValue(c, "expected a number, got " + Describe(v));
    return v.get<double>();
}

void ReadNumbers(const json& v, float* out, size_t n, const ValueContext& c) {
    if (!v.is_array() || v.size() != n)
        FailValue(c, "expected an array of " + std::to_string(n) + " numbers, got " + Describe(v));
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(ReadNumber(v[i], c));
}

Color ReadColor(const json& v, const ValueContext& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
        if (!ok) FailValue(c, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(v));
        auto part = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        return {part(1), part(3), part(5), s.size() == 9 ? part(7) : 1.0f};
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) f[i] = static_cast<float>(ReadNumber(v[i], c));
        return {f[0], f[1], f[2], f[3]};
    }
    FailValue(c, "expected a colour [r, g, b(, a)] or \"#RRGGBB(AA)\", got " + Describe(v));
}

// Path and optional component type of a link value; false for null.
bool LinkParts(const json& v, std::string& path, std::string& component, bool allowComponent,
               const ValueContext& c) {
    if (v.is_null()) return false;
    if (v.is_string()) {
        path = v.get<std::string>();
    } else if (allowComponent && v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "path" && it.key() != "component") FailValue(c, "unknown key " + log::Quote(it.key()));
        auto p = v.find("path");
        auto t = v.find("component");
        if (p == v.end() || !p->is_string()) FailValue(c, "a component link needs a \"path\" string");
        path = p->get<std::string>();
        if (t != v.end()) {
            if (!t->is_string()) FailValue(c, "\"component\" must be a string");
            component = t->get<std::string>();
            if (!ComponentRegistry::Get().Find(component)) FailValue(c, "unknown component " + log::Quote(component));
        }
    } else {
        FailValue(c, "expected an object path or null, got " + Describe(v));
    }
    if (path.empty()) FailValue(c, "an empty object path (write null for no link)");
    return true;
}

GameObject* ResolveLink(const std::string& path, const ValueContext& c) {
    GameObject* g = c.resolver->Find(path, c.linkRoot);
    if (!g) FailValue(c, "no object at " + log::Quote(path));
    return g;
}

void ReadValue(const TypeDesc& t, const json& v, void* dst, const ValueContext& c);

// Calls: check the shape (and the method when the component is named) now, the target once it exists.
void ReadEvent(const json& v, Event* dst, const ValueContext& c) {
    if (!v.is_array()) FailValue(c, "expected an array of calls, got " + Describe(v));
    auto& reg = ComponentRegistry::Get();
    for (size_t i = 0; i < v.size(); ++i) {
        ValueContext ci = At(c, "[" + std::to_string(i) + "]");
        const json& call = v[i];
        if (!call.is_object()) FailValue(ci, "a call must be an object {target, component, method, argument}");
        for (auto it = call.begin(); it != call.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "argument")
                FailValue(ci, "unknown key " + log::Quote(it.key()));
        auto target = call.find("target");
        auto comp = call.find("component");
        auto method = call.find("method");
        auto arg = call.find("argument");
        if (target == call.end() || !target->is_string() || target->get<std::string>().empty())
            FailValue(At(ci, ".target"), "a call needs a target object path");
        if (method == call.end() || !method->is_string()) FailValue(At(ci, ".method"), "a call needs a method name");
        std::string m = method->get<std::string>();
        std::string compName;
        const MethodDesc* desc = nullptr;
        const ComponentType* type = nullptr;
        if (comp != call.end()) {
            if (!comp->is_string()) FailValue(At(ci, ".component"), "expected a component type name");
            compName = comp->get<std::string>();
            type = reg.Find(compName);
            if (!type) FailValue(At(ci, ".component"), "unknown component " + log::Quote(compName));
            desc = type->FindMethod(m);
            if (!desc) FailValue(At(ci, ".method"), compName + " has no method " + log::Quote(m));
        } else {
            bool any = false;
            for (const ComponentType* ct : reg.All()) any = any || ct->FindMethod(m);
            if (!any) FailValue(At(ci, ".method"), "no component has a method " + log::Quote(m));
        }
        EventCall out;
        if (dst) {
            GameObject* g = ResolveLink(target->get<std::string>(), At(ci, ".target"));
            out.target = g;
            out.component = compName;
            out.method = m;
            if (type) {
                if (!g->GetComponentByName(compName))
                    FailValue(At(ci, ".component"), g->path() + " has no " + compName + " component");
            } else {
                for (auto& b : g->components()) {
                    const ComponentType* ct = reg.Find(*b);
                    if (ct && (desc = ct->FindMethod(m))) break;
                }
                if (!desc)
                    FailValue(At(ci, ".method"),
                              "no component of " + log::Clip(g->path()) + " has a method " + log::Quote(m));
            }
        }
        if (desc) {
            ValueContext ca = At(ci, ".argument");
            bool given = arg != call.end() && !arg->is_null();
            if (desc->arity == 0 && given) FailValue(ca, m + " takes no argument");
            if (desc->arity == 1 && !given) FailValue(ca, m + " needs an argument");
            if (given) {
                switch (desc->argKind) {
                    case FieldKind::Int: out.arg = ReadInt(*arg, ca); break;
                    case FieldKind::Float: out.arg = static_cast<float>(ReadNumber(*arg, ca)); break;
                    case FieldKind::Bool:
                        if (!arg->is_boolean()) FailValue(ca, "expected true or false, got " + Describe(*arg));
                        out.arg = arg->get<bool>();
                        break;
                    case FieldKind::String:
                        if (!arg->is_string()) FailValue(ca, "expected a string, got " + Describe(*arg));
                        out.arg = arg->get<std::string>();
                        break;
                    default: {
                        if (!arg->is_string()) FailValue(ca, "expected an object path, got " + Describe(*arg));
                        if (dst) out.arg = Link<GameObject>(ResolveLink(arg->get<std::string>(), ca));
                        break;
                    }
                }
            }
        }
        if (dst) dst->calls.push_back(std::move(out));
    }
}

// Checks v against the field type; with a resolver in the context also writes it into dst.
void ReadValue(const TypeDesc& t, const json& v, void* dst, const ValueContext& c) {
    const bool write = dst != nullptr;
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) FailValue(c, "expected true or false, got " + Describe(v));
            if (write) *static_cast<bool*>(dst) = v.get<bool>();
            break;
        case FieldKind::Int: {
            int i = ReadInt(v, c);
            if (write) *static_cast<int*>(dst) = i;
            break;
        }
        case FieldKind::Float: {
            double d = ReadNumber(v, c);
            if (write) *static_cast<float*>(dst) = static_cast<float>(d);
            break;
        }
        case FieldKind::Double: {
            double d = ReadNumber(v, c);
            if (write) *static_cast<double*>(dst) = d;
            break;
        }
        case FieldKind::String:
            if (!v.is_string()) FailValue(c, "expected a string, got " + Describe(v));
            if (write) *static_cast<std::string*>(dst) = v.get<std::string>();
            break;
        case FieldKind::Vec2: {
            float f[2];
            ReadNumbers(v, f, 2, c);
            if (write) *static_cast<Vec2*>(dst) = {f[0], f[1]};
            break;
        }
        case FieldKind::Vec3: {
            float f[3];
            ReadNumbers(v, f, 3, c);
            if (write) *static_cast<Vec3*>(dst) = {f[0], f[1], f[2]};
            break;
        }
        case FieldKind::Vec4: {
            float f[4];
            ReadNumbers(v, f, 4, c);
            if (write) *static_cast<Vec4*>(dst) = {f[0], f[1], f[2], f[3]};
            break;
        }
        case FieldKind::Color: {
            Color col = ReadColor(v, c);
            if (write) *static_cast<Color*>(dst) = col;
            break;
        }
        case FieldKind::Enum: {
            if (!v.is_string()) FailValue(c, "expected a " + t.name + " name, got " + Describe(v));
            const std::string name = v.get<std::string>();
            const std::pair<std::string, int>* found = nullptr;
            for (auto& e : t.enumerators)
                if (e.first == name) found = &e;
            if (!found) {
                std::string names;
                for (auto& e : t.enumerators) names += (names.empty() ? "" : ", ") + e.first;
                FailValue(c, log::Quote(name) + " is not a " + t.name + " (one of: " + names + ")");
            }
            if (write) t.setEnum(dst, found->second);
            break;
        }
        case FieldKind::ObjectLink: {
            std::string path, comp;
            bool set = LinkParts(v, path, comp, false, c);
            if (write) {
                // Outside a scene (a resource) only "no link" can be written.
                if (!c.resolver && set) FailValue(c, "links are not allowed here");
                t.setLink(dst, set ? ResolveLink(path, c) : nullptr);
            }
            break;
        }
        case FieldKind::ComponentLink: {
            std::string path, comp;
            bool set = LinkParts(v, path, comp, true, c);
            if (write) {
                if (!c.resolver && set) FailValue(c, "links are not allowed here");
                if (!set) {
                    t.setLink(dst, nullptr);
                } else {
                    GameObject* g = ResolveLink(path, c);
                    if (!comp.empty()) {
                        Behaviour* b = g->GetComponentByName(comp);
                        if (!b) FailValue(c, path + " has no " + comp + " component");
                        if (!t.setLinkTarget(dst, b)) FailValue(c, "a " + comp + " does not fit this link");
                    } else if (!t.setLink(dst, g)) {
                        FailValue(c, path + " has no component of the type this field links to");
                    }
                }
            }
            break;
        }
        case FieldKind::Array: {
            if (!v.is_array()) FailValue(c, "expected an array, got " + Describe(v));
            if (write) t.resize(dst, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                ReadValue(*t.element, v[i], write ? t.at(dst, i) : nullptr, At(c, "[" + std::to_string(i) + "]"));
            break;
        }
        case FieldKind::Record: {
            if (!v.is_object()) FailValue(c, "expected an object of " + t.name + " fields, got " + Describe(v));
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldDesc* f = nullptr;
                for (auto& fd : t.fields)
                    if (fd.name == it.key()) f = &fd;
                ValueContext fc = At(c, "." + it.key());
                if (!f) FailValue(fc, "unknown field of " + t.name);
                ReadValue(*f->type, *it, write ? f->access(dst) : nullptr, fc);
            }
            break;
        }
        case FieldKind::Event:
            if (write && !c.resolver) FailValue(c, "events are not allowed here");
            ReadEvent(v, write ? static_cast<Event*>(dst) : nullptr, c);
            break;
        case FieldKind::Custom:
            if (!t.fromText) FailValue(c, "this field cannot be read from a file");
            if (write) {
                try {
                    t.fromText(dst, v.dump());
                } catch (const std::exception& e) {
                    FailValue(c, e.what());
                }
            }
            break;
    }
}

// Bounds on what a scene, prefab or resource file may be. The largest real scene is a few hundred KB and
// nests about twenty levels; readers recurse once per level, so a bound keeps a crafted file from
// overflowing the stack.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
constexpr int kMaxDepth = 128;

std::string ReadText(const std::filesystem::path& p, const std::string& label) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (!ec && size > kMaxFileBytes)
        throw SceneFileError(label + ": " + std::to_string(size) + " bytes is more than the " +
                             std::to_string(kMaxFileBytes >> 20) + " MB a file may hold");
    std::ifstream in(p, std::ios::binary);
    if (!in) throw SceneFileError(label + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TooDeep {};

json ParseJson(const std::string& text, const std::string& label) {
    try {
        return json::parse(text, [](int depth, json::parse_event_t event, json&) {
            if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                depth >= kMaxDepth)
                throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw SceneFileError(label + ": nests deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const json::exception& e) {
        throw SceneFileError(label + ": not valid JSON (" + log::Clip(e.what(), 200) + ")");
    }
}

// "generated" names the script that writes a file (hand edits go into the overrides of the scene that
// instances it); the loader only checks that it is a string. Allowed at the top of a scene and on a prefab
// file's root object, and taken off before the rest is read.
void TakeGenerated(json& j, const std::string& label) {
    if (!j.is_object()) return;
    auto it = j.find("generated");
    if (it == j.end()) return;
    if (!it->is_string())
        throw SceneFileError(label + ": generated: expected the name of the script that writes this file");
    j.erase(it);
}

void OnlyKeys(const json& j, std::initializer_list<const char*> allowed, const ValueContext& c) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) FailValue(c, "unknown key " + log::Quote(it.key()));
    }
}

class Parser {
public:
    Parser(const std::filesystem::path& assets, ParsedScene& out) : assets_(assets), out_(out) {}

    // isRoot: the object has no parent in the file (only then may it survive scene loads).
    void Object(const json& j, NodeEntry& n, const std::string& parentPath, const std::string& file, int linkRoot,
                bool isRoot, const std::string* nameOverride = nullptr) {
        ValueContext at{file, parentPath, "", linkRoot, nullptr};
        if (!j.is_object()) FailValue(at, "an object must be written as a JSON object");
        if (j.contains("prefab")) {
            Instance(j, n, parentPath, file, linkRoot, isRoot);
            return;
        }
        if (nameOverride) {
            n.name = *nameOverride;
        } else {
            n.name = Name(j, at);
        }
        std::string path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
        ValueContext self{file, path, "", linkRoot, nullptr};
        OnlyKeys(j, {"name", "tag", "layer", "shown", "keepOnSceneLoad", "transform", "components", "children"}, self);
        Header(j, n, self, isRoot);
        ++out_.objects;
        if (auto it = j.find("components"); it != j.end()) Components(*it, n, path, file, linkRoot);
        if (auto it = j.find("children"); it != j.end()) Children(*it, n, path, file, linkRoot);
    }

    std::vector<std::string> prefabStack;

private:
    static std::string Name(const json& j, const ValueContext& at) {
        auto it = j.find("name");
        if (it == j.end() || !it->is_string()) FailValue(at, "an object needs a \"name\" string");
        std::string name = it->get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos)
            FailValue(at, "the object name " + log::Quote(name) + " is empty or contains '/'");
        return name;
    }

    // tag, layer, shown, keepOnSceneLoad and transform: shared by objects, instances and overrides.
    static void Header(const json& j, NodeEntry& n, const ValueContext& c, bool isRoot) {
        if (auto it = j.find("tag"); it != j.end()) ReadValue(TypeOf<std::string>(), *it, &n.tag, Sub(c, "tag"));
        if (auto it = j.find("layer"); it != j.end()) {
            ReadValue(TypeOf<int>(), *it, &n.layer, Sub(c, "layer"));
            if (n.layer < 0 || n.layer > 31) FailValue(Sub(c, "layer"), "a layer is 0 to 31");
        }
        if (auto it = j.find("shown"); it != j.end()) ReadValue(TypeOf<bool>(), *it, &n.shown, Sub(c, "shown"));
        if (auto it = j.find("keepOnSceneLoad"); it != j.end()) {
            ReadValue(TypeOf<bool>(), *it, &n.keep, Sub(c, "keepOnSceneLoad"));
            if (n.keep && !isRoot) FailValue(Sub(c, "keepOnSceneLoad"), "only root objects survive scene loads");
        }
        if (auto it = j.find("transform"); it != j.end()) {
            ValueContext t = Sub(c, "transform");
            if (!it->is_object()) FailValue(t, "expected an object with position, rotation and scale");
            OnlyKeys(*it, {"position", "rotation", "scale"}, t);
            if (auto p = it->find("position"); p != it->end()) ReadValue(TypeOf<Vec3>(), *p, &n.position, Sub(t, ".position"));
            if (auto p = it->find("rotation"); p != it->end()) ReadValue(TypeOf<Vec3>(), *p, &n.rotation, Sub(t, ".rotation"));
            if (auto p = it->find("scale"); p != it->end()) ReadValue(TypeOf<Vec3>(), *p, &n.scale, Sub(t, ".scale"));
        }
    }

    static ValueContext Sub(const ValueContext& c, const std::string& field) {
        ValueContext s = c;
        s.field = field.starts_with('.') ? c.field + field : field;
        return s;
    }

    void Components(const json& list, NodeEntry& n, const std::string& path, const std::string& file, int linkRoot) {
        ValueContext at{file, path, "components", linkRoot, nullptr};
        if (!list.is_array()) FailValue(at, "expected an array of components");
        auto& reg = ComponentRegistry::Get();
        for (const json& c : list) {
            if (!c.is_object()) FailValue(at, "a component must be written as a JSON object");
            OnlyKeys(c, {"type", "enabled", "fields"}, at);
            auto t = c.find("type");
            if (t == c.end() || !t->is_string()) FailValue(at, "a component needs a \"type\" string");
            ComponentEntry comp;
            comp.type = reg.Find(t->get<std::string>());
            if (!comp.type) FailValue(at, "unknown component " + log::Quote(t->get<std::string>()));
            if (auto e = c.find("enabled"); e != c.end())
                ReadValue(TypeOf<bool>(), *e, &comp.enabled, {file, path, comp.type->name + ".enabled", linkRoot, nullptr});
            if (auto f = c.find("fields"); f != c.end()) Fields(*f, comp, path, file, linkRoot);
            n.components.push_back(std::move(comp));
            ++out_.components;
        }
    }

    static void Fields(const json& fields, ComponentEntry& comp, const std::string& path, const std::string& file,
                       int linkRoot) {
        ValueContext at{file, path, comp.type->name, linkRoot, nullptr};
        if (!fields.is_object()) FailValue(at, "\"fields\" must be an object");
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            ValueContext fc{file, path, comp.type->name + "." + it.key(), linkRoot, nullptr};
            const FieldDesc* f = comp.type->FindField(it.key());
            if (!f) FailValue(fc, "unknown field");
            ReadValue(*f->type, *it, nullptr, fc);
            FieldValue v{f, *it, linkRoot, file};
            bool replaced = false;
            for (auto& old : comp.fields)
                if (old.field == f) {
                    old = v;
                    replaced = true;
                }
            if (!replaced) comp.fields.push_back(std::move(v));
        }
    }

    void Children(const json& list, NodeEntry& n, const std::string& path, const std::string& file, int linkRoot) {
        if (!list.is_array()) FailValue({file, path, "children", linkRoot, nullptr}, "expected an array of objects");
        for (const json& c : list) {
            n.children.emplace_back();
            Object(c, n.children.back(), path, file, linkRoot, false);
        }
    }

    void Instance(const json& j, NodeEntry& n, const std::string& parentPath, const std::string& file, int linkRoot,
                  bool isRoot) {
        ValueContext at{file, parentPath, "prefab", linkRoot, nullptr};
        OnlyKeys(j, {"prefab", "name", "tag", "layer", "shown", "keepOnSceneLoad", "transform", "overrides", "children",
                     "components"},
                 at);
        const json& pj = j["prefab"];
        if (!pj.is_string() || !IsAssetName(pj.get<std::string>()))
            FailValue(at, "expected a prefab name, got " + Describe(pj));
        std::string prefab = pj.get<std::string>();
        for (auto& p : prefabStack)
            if (p == prefab) FailValue(at, "prefab " + log::Quote(prefab) + " contains itself");
        const json& tpl = Prefab(prefab, at);
        std::string prefabFile = "Prefab file prefabs/" + prefab + ".json";
        // The copy's name: the instance's, else the template's (a template that is itself a copy names its own).
        std::optional<std::string> name;
        if (j.contains("name")) {
            name = Name(j, at);
        } else if (tpl.is_object() && !tpl.contains("name") && tpl.contains("prefab")) {
            name.reset();
        } else {
            name = Name(tpl, {prefabFile, "", "", 0, nullptr});
        }
        int root = out_.linkRoots++;
        prefabStack.push_back(prefab);
        // The template's own root is a root of its file; whether the copy may survive loads is the scene's call.
        Object(tpl, n, parentPath, prefabFile, root, true, name ? &*name : nullptr);
        prefabStack.pop_back();
        if (name) n.name = *name;
        std::string path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
        n.keep = false;
        n.linkRoots.push_back(root);
        ValueContext self{file, path, "", linkRoot, nullptr};
        Header(j, n, self, isRoot);
        if (auto it = j.find("overrides"); it != j.end()) Overrides(*it, n, path, file, linkRoot);
        if (auto it = j.find("components"); it != j.end()) Components(*it, n, path, file, linkRoot);
        if (auto it = j.find("children"); it != j.end()) Children(*it, n, path, file, linkRoot);
    }

    void Overrides(const json& list, NodeEntry& n, const std::string& path, const std::string& file, int linkRoot) {
        ValueContext at{file, path, "overrides", linkRoot, nullptr};
        if (!list.is_array()) FailValue(at, "expected an array of overrides");
        for (const json& o : list) {
            if (!o.is_object()) FailValue(at, "an override must be written as a JSON object");
            OnlyKeys(o, {"path", "component", "enabled", "fields", "shown", "tag", "layer", "transform"}, at);
            auto p = o.find("path");
            if (p == o.end() || !p->is_string()) FailValue(at, "an override needs a \"path\" string");
            std::string rel = p->get<std::string>();
            NodeEntry* target = &n;
            std::string targetPath = path;
            std::string_view rest = rel;
            while (!rest.empty()) {
                size_t slash = rest.find('/');
                std::string part(rest.substr(0, slash));
                NodeEntry* next = nullptr;
                for (auto& c : target->children)
                    if (c.name == part) {
                        next = &c;
                        break;
                    }
                if (!next) FailValue(at, "the prefab copy has no object at " + log::Quote(rel));
                target = next;
                targetPath += "/" + part;
                if (slash == std::string_view::npos) break;
                rest.remove_prefix(slash + 1);
            }
            ValueContext self{file, targetPath, "", linkRoot, nullptr};
            Header(o, *target, self, target == &n);
            auto comp = o.find("component");
            if (comp == o.end()) {
                if (o.contains("fields") || o.contains("enabled"))
                    FailValue(self, "an override of fields or of \"enabled\" needs a \"component\"");
                continue;
            }
            if (!comp->is_string()) FailValue(self, "\"component\" must be a string");
            ComponentEntry* entry = nullptr;
            for (auto& c : target->components)
                if (c.type->name == comp->get<std::string>()) {
                    entry = &c;
                    break;
                }
            if (!entry)
                FailValue(self, "the prefab copy has no component " + log::Quote(comp->get<std::string>()) + " here");
            // A copy can switch one of the prefab's components off (a machine shown in a menu drives nothing).
            if (auto e = o.find("enabled"); e != o.end())
                ReadValue(TypeOf<bool>(), *e, &entry->enabled,
                          {file, targetPath, entry->type->name + ".enabled", linkRoot, nullptr});
            if (auto f = o.find("fields"); f != o.end()) Fields(*f, *entry, targetPath, file, linkRoot);
        }
    }

    const json& Prefab(const std::string& name, const ValueContext& at) {
        auto it = prefabs_.find(name);
        if (it != prefabs_.end()) return it->second;
        std::string label = "Prefab file prefabs/" + name + ".json";
        std::filesystem::path p = scene_files::PrefabPath(assets_, name);
        if (!std::filesystem::exists(p)) FailValue(at, "no prefab " + log::Quote(name));
        json j = ParseJson(ReadText(p, label), label);
        TakeGenerated(j, label);
        return prefabs_.emplace(name, std::move(j)).first->second;
    }

    std::filesystem::path assets_;
    ParsedScene& out_;
    std::map<std::string, json> prefabs_;
};

}  // namespace

// ---- Building ----

struct SceneBuild::Impl {
    struct Item {
        const NodeEntry* comp;
        int parent;
        std::string path;
    };
    struct Pending {
        const ComponentEntry* comp;
        Behaviour* component;
        const std::string* path;
    };
    std::shared_ptr<const ParsedScene> parsed;
    std::unique_ptr<Scene> scene;
    std::vector<Item> items;
    std::vector<GameObject*> objects;
    std::vector<Pending> pending;
    LinkResolver resolver;
    size_t nextItem = 0;
    size_t nextPending = 0;
    int done = 0;
    int total = 0;

    void Flatten(const NodeEntry& n, int parent, const std::string& parentPath) {
        int index = static_cast<int>(items.size());
        items.push_back({&n, parent, parentPath.empty() ? n.name : parentPath + "/" + n.name});
        std::string path = items.back().path;
        for (auto& c : n.children) Flatten(c, index, path);
    }

    void Create(const Item& item) {
        const NodeEntry& s = *item.comp;
        Transform* parent = item.parent < 0 ? nullptr : &objects.at(static_cast<size_t>(item.parent))->transform();
        GameObject& g = scene->CreateObject(s.name, parent);
        g.SetTag(s.tag);
        g.SetLayer(s.layer);
        g.transform().SetLocalPosition(s.position);
        g.transform().SetLocalEulerAngles(s.rotation);
        g.transform().SetLocalScale(s.scale);
        g.SetShown(s.shown);
        if (s.keep) g.KeepOnSceneLoad();
        for (int r : s.linkRoots) resolver.roots.at(static_cast<size_t>(r)) = &g;
        objects.push_back(&g);
        for (auto& c : s.components) {
            std::unique_ptr<Behaviour> b = c.type->create();
            b->SetEnabled(c.enabled);
            Behaviour& ref = g.Attach(std::move(b));
            pending.push_back({&c, &ref, &item.path});
        }
    }

    void Fill(const Pending& p) {
        for (const FieldValue& f : p.comp->fields) {
            ValueContext c{f.file, *p.path, p.comp->type->name + "." + f.field->name, f.linkRoot, &resolver};
            ReadValue(*f.field->type, f.value, f.field->access(p.component), c);
        }
    }
};

SceneBuild::SceneBuild(std::shared_ptr<const ParsedScene> parsed) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.parsed = std::move(parsed);
    s.scene = std::make_unique<Scene>(s.parsed->name);
    s.scene->Suspend();
    s.resolver.scene = s.scene.get();
    s.resolver.roots.assign(static_cast<size_t>(s.parsed->linkRoots), nullptr);
    for (auto& r : s.parsed->roots) s.Flatten(r, -1, "");
    s.total = s.parsed->objects + 2 * s.parsed->components;
}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(int maxUnits) {
    Impl& s = *impl_;
    if (!s.scene) throw SceneFileError("Scene " + s.parsed->name + ": the build was discarded");
    try {
        int budget = maxUnits;
        while (budget > 0 && s.nextItem < s.items.size()) {
            const auto& item = s.items[s.nextItem++];
            s.Create(item);
            int units = 1 + static_cast<int>(item.comp->components.size());
            budget -= units;
            s.done += units;
        }
        while (budget > 0 && s.nextItem == s.items.size() && s.nextPending < s.pending.size()) {
            s.Fill(s.pending[s.nextPending++]);
            --budget;
            ++s.done;
        }
    } catch (...) {
        s.scene.reset();
        throw;
    }
    return s.nextItem == s.items.size() && s.nextPending == s.pending.size();
}

int SceneBuild::unitsDone() const { return impl_->done; }
int SceneBuild::unitsTotal() const { return impl_->total; }

std::unique_ptr<Scene> SceneBuild::Take() { return std::move(impl_->scene); }

// ---- Files ----

namespace scene_files {

std::filesystem::path ScenePath(const std::filesystem::path& assets, const std::string& name) {
    return assets / "scenes" / (name + ".json");
}

std::filesystem::path PrefabPath(const std::filesystem::path& assets, const std::string& name) {
    return assets / "prefabs" / (name + ".json");
}

std::shared_ptr<const ParsedScene> ParseScene(const std::filesystem::path& assets, const std::string& name) {
    std::string label = "Scene file scenes/" + name + ".json";
    if (!IsAssetName(name)) throw SceneFileError("Scene name " + log::Quote(name) + " is not a plain file name");
    std::filesystem::path p = ScenePath(assets, name);
    if (!std::filesystem::exists(p)) throw SceneFileError(label + ": no such file");
    return ParseSceneText(assets, name, ReadText(p, label));
}

std::shared_ptr<const ParsedScene> ParseSceneText(const std::filesystem::path& assets, const std::string& name,
                                                  const std::string& text) {
    std::string label = "Scene file scenes/" + name + ".json";
    if (text.size() > kMaxFileBytes)
        throw SceneFileError(label + ": " + std::to_string(text.size()) + " bytes is more than the " +
                             std::to_string(kMaxFileBytes >> 20) + " MB a file may hold");
    json j = ParseJson(text, label);
    TakeGenerated(j, label);
    auto out = std::make_shared<ParsedScene>();
    out->name = name;
    out->file = label;
    ValueContext at{label, "", "", -1, nullptr};
    if (!j.is_object()) FailValue(at, "expected an object with \"objects\"");
    OnlyKeys(j, {"objects"}, at);
    auto objs = j.find("objects");
    if (objs == j.end() || !objs->is_array()) FailValue(at, "expected an array \"objects\"");
    Parser parser(assets, *out);
    for (const json& o : *objs) {
        out->roots.emplace_back();
        parser.Object(o, out->roots.back(), "", label, -1, true);
    }
    return out;
}

std::shared_ptr<const ParsedScene> ParsePrefab(const std::filesystem::path& assets, const std::string& name) {
    std::string label = "Prefab file prefabs/" + name + ".json";
    if (!IsAssetName(name)) throw SceneFileError("Prefab name " + log::Quote(name) + " is not a plain file name");
    std::filesystem::path p = PrefabPath(assets, name);
    if (!std::filesystem::exists(p)) throw SceneFileError(label + ": no such file");
    json j = ParseJson(ReadText(p, label), label);
    TakeGenerated(j, label);
    auto out = std::make_shared<ParsedScene>();
    out->name = "prefab " + name;
    out->file = label;
    out->linkRoots = 1;
    Parser parser(assets, *out);
    parser.prefabStack.push_back(name);
    out->roots.emplace_back();
    parser.Object(j, out->roots.back(), "", label, 0, true);
    // Its own links are relative to its root, even when the root itself is a copy of another prefab.
    out->roots.back().linkRoots.push_back(0);
    return out;
}

int ObjectCount(const ParsedScene& parsed) { return parsed.objects; }

bool ReadResourceText(const std::filesystem::path& assets, const std::string& name, const std::string& type,
                      std::string& text, std::string& error) {
    std::string label = "Resource file resources/" + name + ".json";
    try {
        if (!IsAssetName(name)) throw SceneFileError("Resource name " + log::Quote(name) + " is not a plain file name");
        std::filesystem::path p = assets / "resources" / (name + ".json");
        if (!std::filesystem::exists(p)) throw SceneFileError(label + ": no such file");
        std::string body = ReadText(p, label);
        json j = ParseJson(body, label);
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            throw SceneFileError(label + ": a resource needs a \"type\" string");
        if (j["type"].get<std::string>() != type)
            throw SceneFileError(label + ": holds a " + log::Clip(j["type"].get<std::string>()) + ", not a " + type);
        text = std::move(body);
        return true;
    } catch (const SceneFileError& e) {
        error = e.what();
        return false;
    }
}

bool ReadResource(const std::filesystem::path& assets, const std::string& name, const TypeDesc& type, void* dst,
                  std::string& error) {
    std::string label = "Resource file resources/" + name + ".json";
    try {
        if (!IsAssetName(name)) throw SceneFileError("Resource name " + log::Quote(name) + " is not a plain file name");
        std::filesystem::path p = assets / "resources" / (name + ".json");
        if (!std::filesystem::exists(p)) throw SceneFileError(label + ": no such file");
        json j = ParseJson(ReadText(p, label), label);
        ValueContext at{label, "", "", -1, nullptr};
        if (!j.is_object()) FailValue(at, "expected an object with \"type\"");
        OnlyKeys(j, {"type", "fields"}, at);
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) FailValue(at, "a resource needs a \"type\" string");
        if (t->get<std::string>() != type.name)
            FailValue(at, "holds a " + log::Clip(t->get<std::string>()) + ", not a " + type.name);
        if (auto f = j.find("fields"); f != j.end()) {
            if (type.kind != FieldKind::Record) FailValue(at, type.name + " has no fields");
            ReadValue(type, *f, nullptr, {label, "", type.name, -1, nullptr});
            ReadValue(type, *f, dst, {label, "", type.name, -1, nullptr});
        }
        return true;
    } catch (const SceneFileError& e) {
        error = e.what();
        return false;
    }
}

std::unique_ptr<Scene> LoadScene(const std::filesystem::path& assets, const std::string& name) {
    SceneBuild build(ParseScene(assets, name));
    build.Step(INT_MAX);
    return build.Take();
}

std::vector<std::string> ReadBuildList(const std::filesystem::path& assets) {
    std::string label = "Build list scenes/build.json";
    json j = ParseJson(ReadText(assets / "scenes" / "build.json", label), label);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneFileError(label + ": expected {\"scenes\": [names]}");
    std::vector<std::string> out;
    for (const json& s : j["scenes"]) {
        if (!s.is_string() || !IsAssetName(s.get<std::string>()))
            throw SceneFileError(label + ": " + Describe(s) + " is not a scene name");
        for (auto& o : out)
            if (o == s.get<std::string>()) throw SceneFileError(label + ": " + log::Quote(o) + " is listed twice");
        out.push_back(s.get<std::string>());
    }
    if (out.empty()) throw SceneFileError(label + ": lists no scenes");
    return out;
}

}  // namespace scene_files
}  // namespace gw
