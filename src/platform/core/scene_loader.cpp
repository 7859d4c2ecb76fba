/*
 * Turns scene, prefab and resource files into checked data and builds live scenes from it.
 * ParseScene takes a fresh cache if there is one, and otherwise has Parser expand the JSON and its
 * prefabs into a tree of NodeEntry, where field values are checked but kept unwritten as
 * StoredValue. SceneBuild then creates the objects and components, and after them reads the stored
 * values a second time to write them, because a link may name an object created later. The
 * ParsedScene owns the text, documents and memory the entries point into, so the build holds on to
 * it. Faults in a file leave as SceneFileError; faults in a cache are logged and the scene file is
 * read instead.
 */
#include "platform/core/scene_loader.h"

#include <nlohmann/json.hpp>
#if GW_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include <unistd.h>

#include "platform/core/asset_names.h"
#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_cache.h"

namespace gw {

using json = nlohmann::json;

namespace {

#if GW_HAVE_SIMDJSON
// Files are parsed with simdjson first; the loader's checks then read the parsed values through this view,
// which answers the questions the checks ask of a value as nlohmann's does. Anything refused on this path
// is read again with nlohmann, so what is accepted and every error message stay exactly those of the
// nlohmann path (see ParseFast). The view of a file's root can hide its "generated" key, which the nlohmann
// path erases.
class SjValue {
public:
    SjValue() = default;
    explicit SjValue(simdjson::dom::element e, bool hideGenerated = false) : e_(e), hide_(hideGenerated) {}

    bool is_object() const { return type() == simdjson::dom::element_type::OBJECT; }
    bool is_array() const { return type() == simdjson::dom::element_type::ARRAY; }
    bool is_string() const { return type() == simdjson::dom::element_type::STRING; }
    bool is_boolean() const { return type() == simdjson::dom::element_type::BOOL; }
    bool is_null() const { return type() == simdjson::dom::element_type::NULL_VALUE; }
    bool is_number_float() const { return type() == simdjson::dom::element_type::DOUBLE; }
    bool is_number_integer() const {
        return type() == simdjson::dom::element_type::INT64 || type() == simdjson::dom::element_type::UINT64;
    }
    // nlohmann reads every integer written without a minus sign as unsigned.
    bool is_number_unsigned() const {
        // simdjson gives INT64 to an integer that fits one and UINT64 to larger ones, so the sign
        // has to be tested: 5 counts as unsigned here and -5 does not.
        return type() == simdjson::dom::element_type::UINT64 ||
               (type() == simdjson::dom::element_type::INT64 && int64_t(e_) >= 0);
    }
    bool is_number() const { return is_number_integer() || is_number_float(); }

    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(std::string_view(e_));
        } else if constexpr (std::is_same_v<T, bool>) {
            return bool(e_);
        } else if constexpr (std::is_same_v<T, double>) {
            switch (type()) {
                case simdjson::dom::element_type::INT64: return static_cast<double>(int64_t(e_));
                case simdjson::dom::element_type::UINT64: return static_cast<double>(uint64_t(e_));
                default: return double(e_);
            }
        } else if constexpr (std::is_same_v<T, long long>) {
            // The conversion throws for a UINT64 too large for a signed integer. The readers ask
            // is_number_unsigned first and come here with negative numbers.
            return static_cast<long long>(int64_t(e_));
        } else {
            static_assert(std::is_same_v<T, unsigned long long>);
            return type() == simdjson::dom::element_type::UINT64 ? static_cast<unsigned long long>(uint64_t(e_))
                                                                 : static_cast<unsigned long long>(int64_t(e_));
        }
    }
    std::string_view view() const { return std::string_view(e_); }

    class iterator;

    iterator begin() const;
    iterator end() const;
    iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    SjValue operator[](std::string_view key) const;
    std::size_t size() const;
    // As nlohmann writes the same value (its keys in order).
    json ToJson() const;
    std::string dump() const { return ToJson().dump(); }
    // The same element with its "generated" key in sight, so that TakeGenerated can check it.
    SjValue Unhidden() const { return SjValue(e_); }

private:
    simdjson::dom::element_type type() const { return e_.type(); }
    simdjson::dom::element e_;
    bool hide_ = false;
};

// One iterator type serves objects, arrays and the end, as nlohmann's does, so the templated
// readers can treat both libraries alike. It carries the end of its own container, which is what
// lets it be compared with a bare sentinel.
class SjValue::iterator {
public:
    iterator() = default;
    iterator(simdjson::dom::object::iterator it, simdjson::dom::object::iterator end, bool hide)
        : object_(true), hide_(hide), o_(it), oEnd_(end) {
        // The first member may itself be the hidden key, so the iterator has to move off it before
        // it is first read.
        Skip();
    }
    iterator(simdjson::dom::array::iterator it, simdjson::dom::array::iterator end) : a_(it), aEnd_(end) {}
    std::string_view key() const { return o_.key(); }
    // The child is made without the hide flag: only the root's own "generated" is hidden, and a
    // field of that name further down stays visible.
    SjValue operator*() const { return SjValue(object_ ? o_.value() : *a_); }
    // Values are made on demand, so there is no stored one to point at. Arrow holds the copy until
    // the end of the expression that uses it, which is long enough for it->is_string().
    struct Arrow {
        SjValue v;
        const SjValue* operator->() const { return &v; }
    };
    Arrow operator->() const { return {**this}; }
    iterator& operator++() {
        if (object_) {
            ++o_;
            Skip();
        } else {
            ++a_;
        }
        return *this;
    }
    // end() is a sentinel, so comparing with it costs no walk to the container's end.
    bool operator!=(const iterator& o) const {
        if (o.sentinel_) return !Done();
        if (sentinel_) return !o.Done();
        return object_ ? o_ != o.o_ : a_ != o.a_;
    }
    bool operator==(const iterator& o) const { return !(*this != o); }
    static iterator Sentinel() {
        iterator it;
        it.sentinel_ = true;
        return it;
    }

private:
    // A loop and not a single test, since simdjson keeps repeated keys and two hidden ones may
    // stand side by side.
    void Skip() {
        while (hide_ && o_ != oEnd_ && o_.key() == "generated") ++o_;
    }
    bool Done() const { return sentinel_ || (object_ ? !(o_ != oEnd_) : !(a_ != aEnd_)); }
    bool object_ = false;
    bool hide_ = false;
    bool sentinel_ = false;  // also what begin() of a value that is no container gives
    simdjson::dom::object::iterator o_{}, oEnd_{};
    simdjson::dom::array::iterator a_{}, aEnd_{};
};


inline SjValue::iterator SjValue::begin() const {
    if (is_object()) {
        simdjson::dom::object o(e_);
        return iterator(o.begin(), o.end(), hide_);
    }
    if (is_array()) {
        simdjson::dom::array a(e_);
        return iterator(a.begin(), a.end());
    }
    return iterator::Sentinel();
}
inline SjValue::iterator SjValue::end() const { return iterator::Sentinel(); }
inline SjValue::iterator SjValue::find(std::string_view key) const {
    if (!is_object() || (hide_ && key == "generated")) return end();
    simdjson::dom::object o(e_);
    const auto last = o.end();
    // Gives the first member of that name, where nlohmann would have kept the last. The two agree
    // only while keys are unique, which the readers make sure of with NoteKey.
    for (auto it = o.begin(); it != last; ++it)
        if (it.key() == key) return iterator(it, last, false);
    return end();
}
inline bool SjValue::contains(std::string_view key) const { return find(key) != end(); }
// The key must be present: end() holds no element to read. Instance, for one, comes here only
// after Object has found "prefab".
inline SjValue SjValue::operator[](std::string_view key) const { return *find(key); }
inline std::size_t SjValue::size() const {
    if (is_array()) return simdjson::dom::array(e_).size();
    // The hidden key is taken off the count, so that size() agrees with what a walk from begin()
    // to end() visits.
    if (is_object()) return simdjson::dom::object(e_).size() - (hide_ && Unhidden().contains("generated") ? 1 : 0);
    return 1;
}
inline json SjValue::ToJson() const {
    switch (type()) {
        case simdjson::dom::element_type::OBJECT: {
            json j = json::object();
            for (auto it = begin(); it != end(); ++it) j[std::string(it.key())] = (*it).ToJson();
            return j;
        }
        case simdjson::dom::element_type::ARRAY: {
            json j = json::array();
            for (auto it = begin(); it != end(); ++it) j.push_back((*it).ToJson());
            return j;
        }
        case simdjson::dom::element_type::STRING: return get<std::string>();
        case simdjson::dom::element_type::BOOL: return get<bool>();
        case simdjson::dom::element_type::NULL_VALUE: return nullptr;
        case simdjson::dom::element_type::DOUBLE: return double(e_);
        default:
            // Unsigned is tried first so the result has the same number type nlohmann's own parse
            // would give: 5 becomes an unsigned value and -5 a signed one.
            if (is_number_unsigned()) return get<unsigned long long>();
            return get<long long>();
    }
}
#endif

using scene_cache::PackedValue;

// A parse on the simdjson path gave up: the nlohmann path reads the file again and decides.
struct FastMiss {};

// nlohmann keeps the last of a key written twice in one object, simdjson every one: a simdjson view that
// meets a repeated key gives up (FastMiss), so nlohmann reads that file. Each reader of an object's keys
// notes them here; keys are told by their index in the list the reader allows.
template <class J>
void NoteKey(std::uint32_t& seen, std::size_t index) {
    // nlohmann has dropped the earlier twin by now and a packed object cannot hold one, so both
    // skip the test. The bits allow lists of up to 32 keys; the longest list passed here has 10.
    if constexpr (!std::is_same_v<J, nlohmann::json> && !std::is_same_v<J, PackedValue>) {
        if (seen & (1u << index)) throw FastMiss{};
        seen |= 1u << index;
    }
}

// The value of a field as written, kept from parsing to building: nlohmann's, a view into a parsed
// simdjson document, or a view into a scene cache's bytes; the parsed scene keeps what the views point into.
#if GW_HAVE_SIMDJSON
using StoredValue = std::variant<json, SjValue, PackedValue>;
#else
using StoredValue = std::variant<json, PackedValue>;
#endif

}  // namespace

namespace {

// Bump allocation for the entries of one parsed scene read from a cache, which are made in one go and
// dropped in one go; entries made without one (the JSON parse, which edits them as overrides apply) use the
// heap.
class EntryArena {
public:
    EntryArena() = default;
    EntryArena(const EntryArena&) = delete;
    EntryArena& operator=(const EntryArena&) = delete;
    // Rounds the next free offset up to the alignment, which must be a power of two: with 13 bytes
    // used and an alignment of 8, (13 + 7) & ~7 gives 16.
    void* Allocate(std::size_t bytes, std::size_t align) {
        std::size_t at = (used_ + align - 1) & ~(align - 1);
        // What is left of the current block is given up when a request does not fit, and
        // allocation goes on in the new block. Earlier blocks stay where they are, so pointers
        // into them hold until the arena goes.
        if (blocks_.empty() || at + bytes > blockSize_) {
            // A request larger than the usual block gets a block of its own size, so no single
            // size is too big for the arena.
            blockSize_ = std::max(kBlock, bytes + align);
            blocks_.push_back(std::make_unique<std::byte[]>(blockSize_));
            at = 0;
        }
        used_ = at + bytes;
        return blocks_.back().get() + at;
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t blockSize_ = 0;
};

// Carries the arena along with a container. Assignment and swap take the allocator over too, and
// CacheDecoder relies on that: it assigns an empty arena vector to a member that was made with the
// heap.
template <class T>
struct EntryAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    // Null means the heap.
    EntryArena* arena = nullptr;
    EntryAllocator() = default;
    explicit EntryAllocator(EntryArena* a) : arena(a) {}
    template <class U>
    EntryAllocator(const EntryAllocator<U>& o) : arena(o.arena) {}
    T* allocate(std::size_t n) {
        // Blocks are arrays of bytes from new, which are aligned for max_align_t and no more, so a
        // type with stricter needs must not get in here.
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (arena) return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    // Memory from an arena is not handed back piece by piece. A vector that grows in one leaves
    // its old storage behind, which is why CacheDecoder sizes its vectors before filling them.
    void deallocate(T* p, std::size_t n) noexcept {
        if (!arena) std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const EntryAllocator<U>& o) const {
        // Equal means that one may free what the other allocated: both use the heap or both use
        // the same arena.
        return arena == o.arena;
    }
};
template <class T>
using Entries = std::vector<T, EntryAllocator<T>>;

struct FieldValue {
    const FieldDesc* field = nullptr;
    StoredValue value;
    // Which prefab copy the links in this value start from, as an index into LinkResolver::roots;
    // -1 stands for the scene root.
    int linkRoot = -1;
    const std::string* file = nullptr;  // where the value was written, for errors (kept by the parsed scene)
};

struct ComponentEntry {
    const ComponentType* type = nullptr;
    bool enabled = true;
    Entries<FieldValue> fields;
};

// One object of the expanded tree. The initial values are what an object gets for the keys its
// file leaves out; an instance or an override writes over what the prefab gave.
struct NodeEntry {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool shown = true;
    bool keep = false;
    Vec3 position{};
    Vec3 rotation{};
    Vec3 scale{1, 1, 1};
    Entries<ComponentEntry> components;
    Entries<NodeEntry> children;
    std::vector<int> linkRoots;  // links of these prefab copies are relative to this object
};

}  // namespace

// One parsed scene or prefab with its copies expanded. Once parsed it is shared as const and the
// build only reads it. Labels sit in a deque because FieldValue::file points at them, and adding
// to the end of a deque leaves the elements already there in place.
struct ParsedScene {
    // The labels of the files the values come from, kept for the errors of the build.
    std::deque<std::string> labels;
    const std::string& Label(const std::string& label) {
        // Asked once per field value, mostly for the file of the one before.
        if (lastLabel && *lastLabel == label) return *lastLabel;
        for (const std::string& l : labels)
            if (l == label) return *(lastLabel = &l);
        return *(lastLabel = &labels.emplace_back(label));
    }
    const std::string* lastLabel = nullptr;
#if GW_HAVE_SIMDJSON
    // The parsed files whose values the entries point into (the scene's and its prefabs').
    std::vector<std::unique_ptr<simdjson::dom::document>> documents;
#endif
    // The bytes of the scene cache the values were read from, if they were.
    std::string cacheBytes;
    // The files read, for a scene cache made of this parse (kept only when one is to be made).
    bool keepSources = false;
    std::vector<scene_cache::Source> sources;
    // The order of the calls matters: the scene's own file is noted first, and Stale expects it at
    // the front. A prefab is noted when it is first read, so many copies of it make one source.
    void NoteSource(std::string path, const std::string& text) {
        if (keepSources) sources.push_back({std::move(path), text.size(), scene_cache::Hash(text)});
    }
    std::string name;
    std::string file;
    EntryArena arena;  // before the entries, which it outlives
    std::vector<NodeEntry> roots;
    // How many prefab copies were met. Instance takes the next number for each copy, so the
    // indexes run from 0 to one below this.
    int linkRoots = 0;
    // These two counts are kept by the parser and the decoder and give SceneBuild its reserve
    // sizes and its total of work.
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
    // One slot for each prefab copy, holding the object at the copy's root. A slot stays null
    // until SceneBuild creates that object.
    std::vector<GameObject*> roots;
    // Every object of the build by a hash of its path from the scene root (PathKey). While no two objects
    // share a key (no siblings share a name, no two paths hash alike) it answers exactly as Scene::FindPath
    // does, each answer checked against the path asked for; otherwise that walk decides.
    // Open addressing over a power-of-two table (a node per object would cost an allocation each).
    std::vector<std::pair<std::uint64_t, GameObject*>> byPath;
    std::size_t pathCount = 0;
    bool pathsUnique = true;

    // The multiplication carries the low bits of the key upwards and the slot is taken from bit 32
    // on. mask is the table size less one, which works as a mask because the size is a power of
    // two.
    static std::size_t Slot(std::uint64_t key, std::size_t mask) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    // Makes room for the given number of objects with at least half the table empty: for 100
    // objects the size doubles from 16 up to 256, the first power of two not below 200.
    void Reserve(std::size_t objects) {
        std::size_t size = 16;
        while (size < 2 * objects) size *= 2;
        std::vector<std::pair<std::uint64_t, GameObject*>> old;
        old.swap(byPath);
        // The old entries go in again through Add, which counts them anew, because their slots
        // depend on the size of the table.
        byPath.assign(size, {0, nullptr});
        pathCount = 0;
        for (auto& [key, g] : old)
            if (g) Add(key, g);
    }
    GameObject* Lookup(std::uint64_t key) const {
        if (byPath.empty()) return nullptr;
        const std::size_t mask = byPath.size() - 1;
        // Walks on from the key's slot, wrapping at the end. The loop is sure to stop, as Add
        // keeps at least half the slots empty and an empty slot means the key is absent.
        for (std::size_t i = Slot(key, mask);; i = (i + 1) & mask) {
            if (!byPath[i].second) return nullptr;
            if (byPath[i].first == key) return byPath[i].second;
        }
    }

    static constexpr std::uint64_t kPathSeed = 0xCBF29CE484222325ull;
    // FNV-1a over the path's bytes, so a child's key follows from its parent's: Key(Key(parent, "/"), name).
    static std::uint64_t PathKey(std::uint64_t key, std::string_view bytes) {
        for (char ch : bytes) key = (key ^ static_cast<unsigned char>(ch)) * 0x100000001B3ull;
        return key;
    }
    // Puts an object in by the key of its path. The table grows before it is more than half full:
    // with 16 slots the ninth object makes it 32.
    void Add(std::uint64_t key, GameObject* g) {
        if (!pathsUnique) return;
        if (2 * (pathCount + 1) > byPath.size()) Reserve(pathCount + 1);
        const std::size_t mask = byPath.size() - 1;
        std::size_t i = Slot(key, mask);
        for (; byPath[i].second; i = (i + 1) & mask) {
            // Two objects with one key, most simply siblings of the same name, leave the table
            // with no clear answer. It is dropped for good, and from then on FromSceneRoot leaves
            // every question to Scene::FindPath.
            if (byPath[i].first == key) {
                pathsUnique = false;
                byPath.clear();
                return;
            }
        }
        byPath[i] = {key, g};
        ++pathCount;
    }
    GameObject* FromSceneRoot(std::string_view path) const {
        if (!pathsUnique) return scene->FindPath(path);
        GameObject* found = Lookup(PathKey(kPathSeed, path));
        // A miss is final. Links are resolved in the second phase of the build, when each object
        // has been added, so a path that is not in the table names nothing.
        if (!found) return nullptr;
        // The object found is the one at this path, unless two paths hash alike.
        const Transform* t = &found->transform();
        std::string_view rest = path;
        // Strips the path from its end while climbing to the root: "Room/Lamp" loses "Lamp", then
        // "/", then "Room". The object is the right one only if the text and the parents run out
        // together; otherwise two paths share a hash and the walk decides.
        while (t) {
            const std::string& name = t->gameObject().name();
            if (!rest.ends_with(name)) return scene->FindPath(path);
            rest.remove_suffix(name.size());
            t = t->parent();
            if (t) {
                if (!rest.ends_with('/')) return scene->FindPath(path);
                rest.remove_suffix(1);
            }
        }
        return rest.empty() ? found : scene->FindPath(path);
    }

    // Finds the object a link names, or null, which the caller turns into an error.
    GameObject* Find(std::string_view path, int linkRoot) const {
        // A lone "/" is not taken as a scene path, since nothing would be left of it after the
        // slash.
        if (path.size() > 1 && path[0] == '/') return FromSceneRoot(path.substr(1));
        if (linkRoot < 0) return path.empty() ? nullptr : FromSceneRoot(path);
        // linkRoot was given out by the parser or checked by the decoder, and roots has a slot for
        // each such number. The slot may still be null if that copy has not been created.
        GameObject* root = roots.at(static_cast<size_t>(linkRoot));
        if (!root) return nullptr;
        std::string_view rel = path;
        if (rel == ".") return root;
        // "./Lamp" and "Lamp" both mean the object Lamp below the copy's root.
        if (rel.starts_with("./")) rel.remove_prefix(2);
        Transform* t = root->transform().Find(rel);
        return t ? &t->gameObject() : nullptr;
    }
};

// Where a value stands, for errors; with a resolver the value is also written (links resolved).
struct ValueContext {
    // Views of strings that outlive the context (the file's label, the object's path).
    std::string_view file;
    std::string_view path;
    // Contexts are made with brace lists in the order file, path, field, linkRoot, resolver,
    // outer. Moving or adding a member among these changes what those lists set.
    std::string field;
    int linkRoot = -1;
    // Null while a file is being parsed, when no objects exist yet to link to.
    const LinkResolver* resolver = nullptr;
    // The field's name is put together only for an error: an outer context's field followed by this one's
    // field and index ("Type.list" then "[2]"), or a component type and its field ("Type" "." "field").
    const ValueContext* outer = nullptr;
    std::string_view type{}, member{};
    std::ptrdiff_t index = -1;
    // While building, the object whose field this is: its path is put together only for an error.
    const GameObject* object = nullptr;

    // Puts the name together from the outside in. For the third entry of a list field the
    // outermost context gives "Door.targets", the next adds "[2]", and one for a member inside it
    // adds ".name", which reads "Door.targets[2].name".
    std::string Field() const {
        std::string f = outer ? outer->Field() : std::string();
        if (!type.empty()) {
            f.append(type).append(".").append(member);
        }
        f += field;
        if (index >= 0) f += "[" + std::to_string(index) + "]";
        return f;
    }
    // A component's field (the type and field names outlive the context).
    static ValueContext Member(std::string_view file, std::string_view path, std::string_view type,
                               std::string_view member, int linkRoot, const LinkResolver* resolver) {
        ValueContext c{file, path, "", linkRoot, resolver};
        c.type = type;
        c.member = member;
        return c;
    }
};

// Object names and field keys come from the file: a line names them escaped and cut short.
[[noreturn]] void FailValue(const ValueContext& c, const std::string& problem) {
    std::string msg = std::string(c.file) + ": ";
    // While parsing, the path is known as text; while building, it is worked out from the object,
    // and only now that it is needed.
    if (!c.path.empty()) {
        msg += log::Clip(c.path) + ": ";
    } else if (c.object) {
        msg += log::Clip(c.object->path()) + ": ";
    }
    if (const std::string field = c.Field(); !field.empty()) msg += log::Clip(field) + ": ";
    // A problem can carry text of any length, such as the list of all names of an enum or the
    // message of a type that reads itself, so it is cut here as well.
    constexpr size_t kMaxProblem = 600;
    if (problem.size() > kMaxProblem) {
        msg += problem.substr(0, kMaxProblem) + "...";
    } else {
        msg += problem;
    }
    throw SceneFileError(msg);
}

// A view of the value's own text: v must be a string, which callers ask first, and what holds its
// text must outlive the view.
std::string_view StringOf(const json& v) { return v.get_ref<const std::string&>(); }

// Calls fn(key, value) for each member of an object in the order of the keys, as nlohmann keeps them.
template <class F>
void ForEachInKeyOrder(const json& v, F&& fn) {
    for (auto it = v.begin(); it != v.end(); ++it) fn(std::string_view(it.key()), *it);
}

std::string_view StringOf(const PackedValue& v) { return v.view(); }

// A packed object keeps its keys in order already.
template <class F>
void ForEachInKeyOrder(const PackedValue& v, F&& fn) {
    for (auto it = v.begin(); it != v.end(); ++it) fn(it.key(), *it);
}

#if GW_HAVE_SIMDJSON
std::string_view StringOf(const SjValue& v) { return v.view(); }

template <class F>
void ForEachInKeyOrder(const SjValue& v, F&& fn) {
    using Member = std::pair<std::string_view, SjValue>;
    constexpr std::size_t kOnStack = 16;  // components have a few fields; more go to the heap
    Member few[kOnStack];
    std::vector<Member> many;
    std::size_t n = 0;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (n < kOnStack) {
            few[n] = {it.key(), *it};
        } else {
            // The seventeenth member moves the first sixteen over to the heap. From then on many
            // is not empty and holds the full list, so few is no longer looked at.
            if (many.empty()) many.assign(few, few + kOnStack);
            many.emplace_back(it.key(), *it);
        }
        ++n;
    }
    Member* first = many.empty() ? few : many.data();
    // Strings compare by unsigned bytes here, as they do in nlohmann's map and in
    // Reader::CheckValue. The order shows later: fields are kept and written in it, and a cache
    // with its keys in another order is refused.
    std::sort(first, first + n, [](const Member& a, const Member& b) { return a.first < b.first; });
    // A repeated key lies beside its twin now (see NoteKey).
    for (std::size_t i = 1; i < n; ++i)
        if (first[i].first == first[i - 1].first) throw FastMiss{};
    for (std::size_t i = 0; i < n; ++i) fn(first[i].first, first[i].second);
}
#endif

// A short picture of a refused value: never the whole of a huge or deeply nested one.
template <class J>
void Sketch(const J& v, std::string& out, size_t budget) {
    // The budget also bounds the recursion. Each array or object adds its bracket before going
    // deeper, so with a budget of 40 the descent ends after 40 levels at most. The text may run
    // somewhat over the budget, as a piece once begun is finished.
    if (out.size() >= budget) return;
    if (v.is_string()) {
        out += log::Quote(StringOf(v), 40);
    } else if (v.is_array() || v.is_object()) {
        out += v.is_array() ? '[' : '{';
        size_t n = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++n) {
            if (out.size() >= budget) {
                // For an array of 100 zeros and a budget of 40, the bracket, 20 zeros and 19
                // commas fill the budget, and the rest becomes "... (100 items)" before the
                // closing bracket.
                out += "... (" + std::to_string(v.size()) + " items)";
                break;
            }
            if (n) out += ',';
            if (v.is_object()) out += log::Quote(it.key(), 40) + ':';
            Sketch(*it, out, budget);
        }
        out += v.is_array() ? ']' : '}';
    } else {
        // Numbers, booleans and null are short, so they are written out whole.
        out += v.dump();
    }
}

template <class J>
std::string Describe(const J& v) {
    std::string s;
    Sketch(v, s, 40);
    return s;
}

// Contexts inside c: its field followed by a suffix or an index. They point at c, so they live within it.
ValueContext At(const ValueContext& c, std::string suffix) {
    ValueContext s{c.file, c.path, std::move(suffix), c.linkRoot, c.resolver, &c};
    // The object is passed on by hand so that an error deep inside a list or record can still name
    // the object it belongs to.
    s.object = c.object;
    return s;
}
ValueContext AtIndex(const ValueContext& c, std::size_t i) {
    ValueContext s{c.file, c.path, "", c.linkRoot, c.resolver, &c};
    s.index = static_cast<std::ptrdiff_t>(i);
    s.object = c.object;
    return s;
}

template <class J>
int ReadInt(const J& v, const ValueContext& c) {
    double d = 0;
    // The negative integers. They are read as signed, and the others below as unsigned, since a
    // number above the signed range would not survive a signed read and has to be refused for its
    // true size.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        auto i = v.template get<long long>();
        if (i < INT_MIN || i > INT_MAX) FailValue(c, "the number " + Describe(v) + " is out of range");
        return static_cast<int>(i);
    }
    if (v.is_number_unsigned()) {
        if (v.template get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX))
            FailValue(c, "the number " + Describe(v) + " is out of range");
        return static_cast<int>(v.template get<unsigned long long>());
    }
    // A number written with a point or an exponent passes if its value is whole and fits: 3.0
    // gives 3, while 2.5 and 1e10 fall through to the error below. The test for a finite value
    // comes first, and the range is checked before the cast, which would be undefined outside it.
    if (v.is_number_float()) {
        d = v.template get<double>();
        if (std::isfinite(d) && std::floor(d) == d && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    FailValue(c, "expected a whole number, got " + Describe(v));
}

template <class J>
double ReadNumber(const J& v, const ValueContext& c) {
    if (!v.is_number()) FailValue(c, "expected a number, got " + Describe(v));
    return v.template get<double>();
}

template <class J>
void ReadNumbers(const J& v, float* out, size_t n, const ValueContext& c) {
    if (!v.is_array() || v.size() != n)
        FailValue(c, "expected an array of " + std::to_string(n) + " numbers, got " + Describe(v));
    size_t i = 0;
    // The size was compared with n above, so this fills out exactly and cannot run past it.
    for (auto it = v.begin(); it != v.end(); ++it) out[i++] = static_cast<float>(ReadNumber(*it, c));
}

template <class J>
Color ReadColor(const J& v, const ValueContext& c) {
    if (v.is_string()) {
        const std::string_view s = StringOf(v);
        // The length and the '#' are checked first, so the loop looks at digits only in a string
        // of the right shape.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        // The cast matters: isxdigit is undefined for a negative char, and bytes of UTF-8 text can
        // be negative.
        for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
        if (!ok) FailValue(c, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(v));
        // Good for hex digits alone, which the loop above has made sure of. Setting bit 0x20 turns
        // capitals into small letters, so 'F' and 'f' both give 15.
        auto digit = [](char h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; };
        // Reads the two digits at a position as one byte. "#FF8000" gives 255, 128 and 0, so the
        // colour is 1, about 0.5, 0, with alpha 1 because the string has only 7 characters.
        auto part = [&](size_t at) { return static_cast<float>(digit(s[at]) * 16 + digit(s[at + 1])) / 255.0f; };
        return {part(1), part(3), part(5), s.size() == 9 ? part(7) : 1.0f};
    }
    // Numbers in an array are taken as they are, with no limit to the range 0 to 1. With three of
    // them alpha keeps its 1.
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {0, 0, 0, 1};
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it) f[i++] = static_cast<float>(ReadNumber(*it, c));
        return {f[0], f[1], f[2], f[3]};
    }
    FailValue(c, "expected a colour [r, g, b(, a)] or \"#RRGGBB(AA)\", got " + Describe(v));
}

// Path and optional component type of a link value; false for null.
template <class J>
bool LinkParts(const J& v, std::string& path, std::string& component, bool allowComponent,
               const ValueContext& c) {
    if (v.is_null()) return false;
    if (v.is_string()) {
        path = v.template get<std::string>();
    } else if (allowComponent && v.is_object()) {
        std::uint32_t seen = 0;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() != "path" && it.key() != "component") FailValue(c, "unknown key " + log::Quote(it.key()));
            NoteKey<J>(seen, it.key() == "path" ? 0 : 1);
        }
        auto p = v.find("path");
        auto t = v.find("component");
        if (p == v.end() || !p->is_string()) FailValue(c, "a component link needs a \"path\" string");
        path = p->template get<std::string>();
        if (t != v.end()) {
            if (!t->is_string()) FailValue(c, "\"component\" must be a string");
            component = t->template get<std::string>();
            // The component's type can be looked up at once, so a misspelt name is reported when
            // the file is parsed and not when the scene is built.
            if (!ComponentRegistry::Get().Find(component)) FailValue(c, "unknown component " + log::Quote(component));
        }
    } else {
        FailValue(c, "expected an object path or null, got " + Describe(v));
    }
    if (path.empty()) FailValue(c, "an empty object path (write null for no link)");
    return true;
}

// Needs a context with a resolver; callers come here only when a value is being written.
GameObject* ResolveLink(std::string_view path, const ValueContext& c) {
    GameObject* g = c.resolver->Find(path, c.linkRoot);
    if (!g) FailValue(c, "no object at " + log::Quote(path));
    return g;
}

template <class J>
void ReadValue(const TypeDesc& t, const J& v, void* dst, const ValueContext& c);

// Calls: check the shape (and the method when the component is named) now, the target once it exists.
template <class J>
void ReadEvent(const J& v, Event* dst, const ValueContext& c) {
    if (!v.is_array()) FailValue(c, "expected an array of calls, got " + Describe(v));
    auto& reg = ComponentRegistry::Get();
    size_t i = 0;
    for (auto callAt = v.begin(); callAt != v.end(); ++callAt, ++i) {
        // Errors in this call name its place in the list, such as "[1].method", through this
        // context.
        ValueContext ci = AtIndex(c, i);
        const auto& call = *callAt;
        if (!call.is_object()) FailValue(ci, "a call must be an object {target, component, method, argument}");
        std::uint32_t seen = 0;
        for (auto it = call.begin(); it != call.end(); ++it) {
            static constexpr std::string_view kKeys[] = {"target", "component", "method", "argument"};
            // The position of the key in the list serves as its bit for NoteKey.
            const auto* k = std::find(std::begin(kKeys), std::end(kKeys), it.key());
            if (k == std::end(kKeys)) FailValue(ci, "unknown key " + log::Quote(it.key()));
            NoteKey<J>(seen, static_cast<std::size_t>(k - std::begin(kKeys)));
        }
        auto target = call.find("target");
        auto comp = call.find("component");
        auto method = call.find("method");
        auto arg = call.find("argument");
        if (target == call.end() || !target->is_string() || StringOf(*target).empty())
            FailValue(At(ci, ".target"), "a call needs a target object path");
        if (method == call.end() || !method->is_string()) FailValue(At(ci, ".method"), "a call needs a method name");
        const std::string_view m = StringOf(*method);
        std::string_view compName;
        const MethodDesc* desc = nullptr;
        const ComponentType* type = nullptr;
        // With a component named, its type settles whether the method exists. Without one the most
        // that can be asked now is whether any component type at all has such a method.
        if (comp != call.end()) {
            if (!comp->is_string()) FailValue(At(ci, ".component"), "expected a component type name");
            compName = StringOf(*comp);
            type = reg.Find(compName);
            if (!type) FailValue(At(ci, ".component"), "unknown component " + log::Quote(compName));
            desc = type->FindMethod(m);
            if (!desc) FailValue(At(ci, ".method"), std::string(compName) + " has no method " + log::Quote(m));
        } else {
            bool any = false;
            for (const ComponentType* ct : reg.All()) any = any || ct->FindMethod(m);
            if (!any) FailValue(At(ci, ".method"), "no component has a method " + log::Quote(m));
        }
        EventCall out;
        // The build pass: the target exists by now, so the call can be tied to it.
        if (dst) {
            GameObject* g = ResolveLink(StringOf(*target), At(ci, ".target"));
            out.target = g;
            out.component = compName;
            out.method = m;
            if (type) {
                if (!g->GetComponentByName(compName))
                    FailValue(At(ci, ".component"), g->path() + " has no " + std::string(compName) + " component");
            } else {
                // No component was named, so the first one on the target whose type has the method
                // decides which description the argument is checked against.
                for (auto& b : g->components()) {
                    const ComponentType* ct = reg.Find(*b);
                    if (ct && (desc = ct->FindMethod(m))) break;
                }
                if (!desc)
                    FailValue(At(ci, ".method"),
                              "no component of " + log::Clip(g->path()) + " has a method " + log::Quote(m));
            }
        }
        // In the parsing pass a call that names no component has no description yet, so its
        // argument is not checked until the build finds the target. A call that does name one is
        // checked both times.
        if (desc) {
            ValueContext ca = At(ci, ".argument");
            // An argument of null counts as none: a method without parameters accepts it, and one
            // with a parameter refuses it.
            bool given = arg != call.end() && !arg->is_null();
            if (desc->arity == 0 && given) FailValue(ca, std::string(m) + " takes no argument");
            if (desc->arity == 1 && !given) FailValue(ca, std::string(m) + " needs an argument");
            if (given) {
                switch (desc->argKind) {
                    case FieldKind::Int: out.arg = ReadInt(*arg, ca); break;
                    case FieldKind::Float: out.arg = static_cast<float>(ReadNumber(*arg, ca)); break;
                    case FieldKind::Bool:
                        if (!arg->is_boolean()) FailValue(ca, "expected true or false, got " + Describe(*arg));
                        out.arg = arg->template get<bool>();
                        break;
                    case FieldKind::String:
                        if (!arg->is_string()) FailValue(ca, "expected a string, got " + Describe(*arg));
                        out.arg = arg->template get<std::string>();
                        break;
                    // The remaining kind of argument is a link to an object. While parsing, only
                    // its being a string is checked; the path is looked up when there is an event
                    // to write to.
                    default: {
                        if (!arg->is_string()) FailValue(ca, "expected an object path, got " + Describe(*arg));
                        if (dst) out.arg = Link<GameObject>(ResolveLink(StringOf(*arg), ca));
                        break;
                    }
                }
            }
        }
        // Adds to the calls the event already has.
        if (dst) dst->calls.push_back(std::move(out));
    }
}

// The readers of ReadValue, one per kind of field. Each checks v against the field type and, when dst is
// given, writes it there.

template <class J>
void ReadPlain(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    const bool write = dst != nullptr;
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) FailValue(c, "expected true or false, got " + Describe(v));
            if (write) *static_cast<bool*>(dst) = v.template get<bool>();
            break;
        case FieldKind::Int: {
            int i = ReadInt(v, c);
            if (write) *static_cast<int*>(dst) = i;
            break;
        }
        case FieldKind::Float: {
            double d = ReadNumber(v, c);
            // Read as a double and narrowed only here, so a float field takes the float nearest to
            // the number in the file.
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
            if (write) *static_cast<std::string*>(dst) = v.template get<std::string>();
            break;
        default:
            break;
    }
}

// Vectors are arrays of exactly their size; colours are arrays of 3 or 4 numbers or "#RRGGBB(AA)".
template <class J>
void ReadVectorOrColor(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    const bool write = dst != nullptr;
    float f[4];
    switch (t.kind) {
        case FieldKind::Vec2:
            ReadNumbers(v, f, 2, c);
            if (write) *static_cast<Vec2*>(dst) = {f[0], f[1]};
            break;
        case FieldKind::Vec3:
            ReadNumbers(v, f, 3, c);
            if (write) *static_cast<Vec3*>(dst) = {f[0], f[1], f[2]};
            break;
        case FieldKind::Vec4:
            ReadNumbers(v, f, 4, c);
            if (write) *static_cast<Vec4*>(dst) = {f[0], f[1], f[2], f[3]};
            break;
        default: {
            Color col = ReadColor(v, c);
            if (write) *static_cast<Color*>(dst) = col;
            break;
        }
    }
}

// An enumerator by its name.
template <class J>
void ReadEnum(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    if (!v.is_string()) FailValue(c, "expected a " + t.name + " name, got " + Describe(v));
    const std::string name = v.template get<std::string>();
    const std::pair<std::string, int>* found = nullptr;
    for (auto& e : t.enumerators)
        if (e.first == name) found = &e;
    // The error lists the names that would do, so the file can be put right without looking up the
    // type.
    if (!found) {
        std::string names;
        for (auto& e : t.enumerators) names += (names.empty() ? "" : ", ") + e.first;
        FailValue(c, log::Quote(name) + " is not a " + t.name + " (one of: " + names + ")");
    }
    // dst has no type here, so the setter of the enum's own description writes it in the right
    // size.
    if (dst) t.setEnum(dst, found->second);
}

// Links to objects and transforms: a path or null. Outside a scene (a resource) only null can be written.
template <class J>
void ReadObjectLink(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    std::string path, comp;
    bool set = LinkParts(v, path, comp, false, c);
    // The parsing pass stops here: the shape is good, and whether an object stands at the path
    // shows when the scene is built.
    if (!dst) return;
    if (!c.resolver && set) FailValue(c, "links are not allowed here");
    // A null in the file is written too, so it clears a link the component may have set for
    // itself.
    t.setLink(dst, set ? ResolveLink(path, c) : nullptr);
}

// Links to components: a path (its first component of the field's type) or {path, component}, or null.
template <class J>
void ReadComponentLink(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    std::string path, comp;
    bool set = LinkParts(v, path, comp, true, c);
    if (!dst) return;
    if (!c.resolver && set) FailValue(c, "links are not allowed here");
    if (!set) {
        t.setLink(dst, nullptr);
        return;
    }
    // Two ways to fail from here on when a component is named: the object does not have it, or it
    // has a type the field cannot point to. Without a name, setLink picks from the object and
    // reports false if nothing there fits.
    GameObject* g = ResolveLink(path, c);
    if (!comp.empty()) {
        Behaviour* b = g->GetComponentByName(comp);
        if (!b) FailValue(c, path + " has no " + comp + " component");
        if (!t.setLinkTarget(dst, b)) FailValue(c, "a " + comp + " does not fit this link");
    } else if (!t.setLink(dst, g)) {
        FailValue(c, path + " has no component of the type this field links to");
    }
}

template <class J>
void ReadArray(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    if (!v.is_array()) FailValue(c, "expected an array, got " + Describe(v));
    // The target gets its full size before any element is read, because a later resize could move
    // the elements that t.at has given pointers to. With no dst the elements are only checked.
    if (dst) t.resize(dst, v.size());
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i)
        ReadValue(*t.element, *it, dst ? t.at(dst, i) : nullptr, AtIndex(c, i));
}

// A record's fields are read in the order of their names, whichever order the file has them in.
template <class J>
void ReadRecord(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    if (!v.is_object()) FailValue(c, "expected an object of " + t.name + " fields, got " + Describe(v));
    ForEachInKeyOrder(v, [&](std::string_view key, const J& value) {
        const FieldDesc* f = nullptr;
        // A name that matches no field is an error and is not skipped, so a misspelt or removed
        // field is noticed.
        for (auto& fd : t.fields)
            if (fd.name == key) f = &fd;
        ValueContext fc = At(c, "." + std::string(key));
        if (!f) FailValue(fc, "unknown field of " + t.name);
        // Only the fields present in the file are visited; the others keep the values the record
        // already has.
        ReadValue(*f->type, value, dst ? f->access(dst) : nullptr, fc);
    });
}

// A type that reads itself gets the value's JSON text.
template <class J>
void ReadCustom(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    if (!t.fromText) FailValue(c, "this field cannot be read from a file");
    // The text is handed to the type only when there is somewhere to put the result, so what the
    // type itself refuses comes to light during the build and not while parsing.
    if (!dst) return;
    try {
        t.fromText(dst, v.dump());
    } catch (const std::exception& e) {
        // The type may throw any standard exception; it leaves here as a SceneFileError with the
        // file and field named.
        FailValue(c, e.what());
    }
}

// Checks v against the field type; with a resolver in the context also writes it into dst.
template <class J>
void ReadValue(const TypeDesc& t, const J& v, void* dst, const ValueContext& c) {
    // A null dst means check only. The resolver matters just where a link or an event is written,
    // which is how ReadResource can fill plain fields without one.
    switch (t.kind) {
        case FieldKind::Bool:
        case FieldKind::Int:
        case FieldKind::Float:
        case FieldKind::Double:
        case FieldKind::String: ReadPlain(t, v, dst, c); break;
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4:
        case FieldKind::Color: ReadVectorOrColor(t, v, dst, c); break;
        case FieldKind::Enum: ReadEnum(t, v, dst, c); break;
        case FieldKind::ObjectLink: ReadObjectLink(t, v, dst, c); break;
        case FieldKind::ComponentLink: ReadComponentLink(t, v, dst, c); break;
        case FieldKind::Array: ReadArray(t, v, dst, c); break;
        case FieldKind::Record: ReadRecord(t, v, dst, c); break;
        case FieldKind::Event:
            if (dst && !c.resolver) FailValue(c, "events are not allowed here");
            // Without a dst the calls are still checked, so errors in them appear when the file is
            // parsed.
            ReadEvent(v, dst ? static_cast<Event*>(dst) : nullptr, c);
            break;
        case FieldKind::Custom: ReadCustom(t, v, dst, c); break;
    }
}

// Bounds on what a scene, prefab or resource file may be. The largest real scene is a few hundred KB and
// nests about twenty levels; readers recurse once per level, so a bound keeps a crafted file from
// overflowing the stack.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
// scene_cache.cpp has a bound of the same name and value for packed values. Were that one lower, a
// scene nested between the two would parse but get no cache.
constexpr int kMaxDepth = 128;

enum class ReadResult { Ok, CannotRead, TooLarge };

// The whole of a file, read straight into the string (no stream buffer between); sizeHint is what the file
// is expected to hold. A file that grows past limit while read is TooLarge.
ReadResult ReadWhole(const std::filesystem::path& p, std::uintmax_t sizeHint, std::uintmax_t limit, std::string& out) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return ReadResult::CannotRead;
    std::setvbuf(f, nullptr, _IONBF, 0);
    // One byte more than expected, so a single read also meets the end of the file.
    out.resize(static_cast<std::size_t>(std::min(sizeHint, limit)) + 1);
    std::size_t got = 0;
    // A file of 100 bytes has a buffer of 101; the first read returns 100, which is less than
    // asked for, and the loop ends. With a hint of 0 the buffer starts at 1 byte and doubles.
    for (;;) {
        got += std::fread(out.data() + got, 1, out.size() - got, f);
        if (got < out.size() || got > limit) break;
        // Growth stops at one byte over the limit. That last byte is enough to tell a file that is
        // too large from one exactly at the limit, without reading the rest of it.
        out.resize(std::min<std::size_t>(out.size() * 2, static_cast<std::size_t>(limit) + 1));
    }
    // A short read means the end of the file or an error, and only the stream can tell which, so
    // it is asked before it is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return ReadResult::CannotRead;
    if (got > limit) return ReadResult::TooLarge;
    out.resize(got);
    return ReadResult::Ok;
}

std::string ReadText(const std::filesystem::path& p, const std::string& label) {
    std::error_code ec;
    // Asking for the size first refuses a large file before anything is read and lets the message
    // give its size. If the size cannot be had, the read starts with a hint of 0 and ReadWhole
    // keeps the limit.
    std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (!ec && size > kMaxFileBytes)
        throw SceneFileError(label + ": " + std::to_string(size) + " bytes is more than the " +
                             std::to_string(kMaxFileBytes >> 20) + " MB a file may hold");
    std::string text;
    switch (ReadWhole(p, ec ? 0 : size, kMaxFileBytes, text)) {
        case ReadResult::Ok: return text;
        case ReadResult::TooLarge:
            throw SceneFileError(label + ": more than the " + std::to_string(kMaxFileBytes >> 20) + " MB a file may hold");
        case ReadResult::CannotRead: break;
    }
    throw SceneFileError(label + ": cannot be read");
}

// A type of its own, so that ParseJson can tell the depth limit from nlohmann's errors and word
// the message for it.
struct TooDeep {};

json ParseJson(const std::string& text, const std::string& label) {
    try {
        // The callback sees each opening bracket as it is met and throws there, so the parse ends
        // before the deeper part is built. Returning true keeps the value.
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

// An nlohmann value hides nothing; this overload lets TakeGenerated be written once for both
// kinds.
const json& Unhidden(const json& j) { return j; }


template <class J>
J ParseFile(const std::string& text, const std::string& label, ParsedScene& out);

template <>
json ParseFile<json>(const std::string& text, const std::string& label, ParsedScene&) {
    return ParseJson(text, label);
}

#if GW_HAVE_SIMDJSON
SjValue Unhidden(const SjValue& j) { return j.Unhidden(); }

template <>
SjValue ParseFile<SjValue>(const std::string& text, const std::string&, ParsedScene& out) {
    // Keeps its buffers between files. It refuses files nested near nlohmann's bound (kMaxDepth), which
    // nlohmann then reads and decides on; repeated keys are met as the objects are read (NoteKey).
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser p;
        // The depth is set to 64, half the loader's own bound. If that allocation fails, the new
        // parser has simdjson's larger default depth, which the test below notices, and files then
        // go to nlohmann.
        if (p.allocate(1 << 16, kMaxDepth / 2) != simdjson::SUCCESS) p = simdjson::dom::parser();
        return p;
    }();
    if (parser.max_depth() > static_cast<std::size_t>(kMaxDepth / 2)) throw FastMiss{};
    // On the heap because elements point to their document: the list in ParsedScene may grow and
    // move its pointers, but the documents stay put. The document holds copies of the strings, so
    // text may go after the parse.
    auto doc = std::make_unique<simdjson::dom::document>();
    simdjson::dom::element root;
    if (parser.parse_into_document(*doc, text).get(root) != simdjson::SUCCESS) throw FastMiss{};
    out.documents.push_back(std::move(doc));
    return SjValue(root, true);
}
#endif

// "generated" names the script that writes a file (hand edits go into the overrides of the scene that
// instances it); the loader only checks that it is a string. Allowed at the top of a scene and on a prefab
// file's root object, and taken off before the rest is read.
template <class J>
void TakeGenerated(J& j, const std::string& label) {
    // A simdjson view of a file's root hides the key already: it is checked on the whole root.
    const J whole = Unhidden(j);
    // Anything but an object is left for the caller, which refuses it with a better message.
    if (!whole.is_object()) return;
    // A repeated "generated" has to be met here, since the other readers see the root without that
    // key.
    std::uint32_t seen = 0;
    for (auto k = whole.begin(); k != whole.end(); ++k)
        if (k.key() == "generated") NoteKey<J>(seen, 0);
    auto it = whole.find("generated");
    if (it == whole.end()) return;
    if (!it->is_string())
        throw SceneFileError(label + ": generated: expected the name of the script that writes this file");
    // For an nlohmann value the key is really removed, or OnlyKeys would refuse it. The simdjson
    // view hides it already.
    if constexpr (std::is_same_v<J, json>) j.erase("generated");
}

template <class J>
void OnlyKeys(const J& j, std::initializer_list<std::string_view> allowed, const ValueContext& c) {
    // The position in allowed is the key's bit, so a list passed here may hold 32 names at most.
    std::uint32_t seen = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto* a = std::find(allowed.begin(), allowed.end(), it.key());
        if (a == allowed.end()) FailValue(c, "unknown key " + log::Quote(it.key()));
        NoteKey<J>(seen, static_cast<std::size_t>(a - allowed.begin()));
    }
}

// Expands the objects of a file into entries. Object handles one written out and passes one with a
// "prefab" key to Instance, which runs Object on the prefab's root and then applies what the
// instance adds. Nested copies come out of that recursion. Counts, labels and link root numbers go
// into out_, which must outlive the parser.
template <class J>
class Parser {
public:
    Parser(const std::filesystem::path& assets, ParsedScene& out) : assets_(assets), out_(out) {}

    // isRoot: the object has no parent in the file (only then may it survive scene loads).
    void Object(const J& j, NodeEntry& n, const std::string& parentPath, const std::string& file, int linkRoot,
                bool isRoot, const std::string* nameOverride = nullptr) {
        ValueContext at{file, parentPath, "", linkRoot, nullptr};
        if (!j.is_object()) FailValue(at, "an object must be written as a JSON object");
        // Comes before the keys are checked, since an instance allows other keys than an object
        // written out.
        if (j.contains("prefab")) {
            Instance(j, n, parentPath, file, linkRoot, isRoot);
            return;
        }
        // Set for the root of a prefab copy, whose name was settled by Instance. The paths in
        // errors below then show the name the object has in the scene.
        if (nameOverride) {
            n.name = *nameOverride;
        } else {
            n.name = Name(j, at);
        }
        std::string path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
        ValueContext self{file, path, "", linkRoot, nullptr};
        OnlyKeys(j, {"name", "tag", "layer", "shown", "keepOnSceneLoad", "transform", "components", "children"}, self);
        Header(j, n, self, isRoot);
        // Instances are counted here as well, because they end in this method for the root of
        // their prefab. Counting them in Instance too would make the totals of the build too high.
        ++out_.objects;
        if (auto it = j.find("components"); it != j.end()) Components(*it, n, path, file, linkRoot);
        if (auto it = j.find("children"); it != j.end()) Children(*it, n, path, file, linkRoot);
    }

    // The prefabs being expanded, outermost first. PrefabFrom puts its own prefab in before it
    // starts.
    std::vector<std::string> prefabStack;

private:
    static std::string Name(const J& j, const ValueContext& at) {
        auto it = j.find("name");
        if (it == j.end() || !it->is_string()) FailValue(at, "an object needs a \"name\" string");
        std::string name = it->template get<std::string>();
        // Paths are names joined by '/', so a name that is empty or holds one could not be reached
        // by a link.
        if (name.empty() || name.find('/') != std::string::npos)
            FailValue(at, "the object name " + log::Quote(name) + " is empty or contains '/'");
        return name;
    }

    // tag, layer, shown, keepOnSceneLoad and transform: shared by objects, instances and overrides.
    static void Header(const J& j, NodeEntry& n, const ValueContext& c, bool isRoot) {
        // A key that is absent leaves its field alone. On a new object that means the default, and
        // on a prefab copy the value the prefab gave.
        if (auto it = j.find("tag"); it != j.end()) ReadValue(TypeOf<std::string>(), *it, &n.tag, Sub(c, "tag"));
        if (auto it = j.find("layer"); it != j.end()) {
            ReadValue(TypeOf<int>(), *it, &n.layer, Sub(c, "layer"));
            if (n.layer < 0 || n.layer > 31) FailValue(Sub(c, "layer"), "a layer is 0 to 31");
        }
        if (auto it = j.find("shown"); it != j.end()) ReadValue(TypeOf<bool>(), *it, &n.shown, Sub(c, "shown"));
        if (auto it = j.find("keepOnSceneLoad"); it != j.end()) {
            ReadValue(TypeOf<bool>(), *it, &n.keep, Sub(c, "keepOnSceneLoad"));
            // Only a value of true is refused below a root; an explicit false may be written
            // anywhere.
            if (n.keep && !isRoot) FailValue(Sub(c, "keepOnSceneLoad"), "only root objects survive scene loads");
        }
        if (auto it = j.find("transform"); it != j.end()) {
            ValueContext t = Sub(c, "transform");
            if (!it->is_object()) FailValue(t, "expected an object with position, rotation and scale");
            OnlyKeys(*it, {"position", "rotation", "scale"}, t);
            // The three parts are independent, so an instance that gives just a position keeps the
            // prefab's rotation and scale.
            if (auto p = it->find("position"); p != it->end()) ReadValue(TypeOf<Vec3>(), *p, &n.position, Sub(t, ".position"));
            if (auto p = it->find("rotation"); p != it->end()) ReadValue(TypeOf<Vec3>(), *p, &n.rotation, Sub(t, ".rotation"));
            if (auto p = it->find("scale"); p != it->end()) ReadValue(TypeOf<Vec3>(), *p, &n.scale, Sub(t, ".scale"));
        }
    }

    static ValueContext Sub(const ValueContext& c, const std::string& field) {
        // A name with a leading dot goes on from the field of c: "transform" and ".position" give
        // "transform.position". That context points at c, so c must live as long. Other names
        // start afresh and copy what they need.
        if (field.starts_with('.')) return At(c, field);
        ValueContext s{c.file, c.path, field, c.linkRoot, c.resolver};
        s.object = c.object;
        return s;
    }

    void Components(const J& list, NodeEntry& n, const std::string& path, const std::string& file, int linkRoot) {
        ValueContext at{file, path, "components", linkRoot, nullptr};
        if (!list.is_array()) FailValue(at, "expected an array of components");
        auto& reg = ComponentRegistry::Get();
        for (const J& c : list) {
            if (!c.is_object()) FailValue(at, "a component must be written as a JSON object");
            OnlyKeys(c, {"type", "enabled", "fields"}, at);
            auto t = c.find("type");
            if (t == c.end() || !t->is_string()) FailValue(at, "a component needs a \"type\" string");
            ComponentEntry comp;
            // The type comes first because the errors and the fields below are worked out from it.
            comp.type = reg.Find(t->template get<std::string>());
            if (!comp.type) FailValue(at, "unknown component " + log::Quote(t->template get<std::string>()));
            if (auto e = c.find("enabled"); e != c.end())
                ReadValue(TypeOf<bool>(), *e, &comp.enabled, {file, path, comp.type->name + ".enabled", linkRoot, nullptr});
            if (auto f = c.find("fields"); f != c.end()) Fields(*f, comp, path, file, linkRoot);
            // Appended to what is there: the components an instance lists follow those of its
            // prefab.
            n.components.push_back(std::move(comp));
            ++out_.components;
        }
    }

    void Fields(const J& fields, ComponentEntry& comp, const std::string& path, const std::string& file,
                       int linkRoot) {
        ValueContext at{file, path, comp.type->name, linkRoot, nullptr};
        if (!fields.is_object()) FailValue(at, "\"fields\" must be an object");
        ForEachInKeyOrder(fields, [&](std::string_view key, const J& value) {
            const ValueContext fc = ValueContext::Member(file, path, comp.type->name, key, linkRoot, nullptr);
            const FieldDesc* f = comp.type->FindField(key);
            if (!f) FailValue(fc, "unknown field");
            // Checks the value with nowhere to write it, so a wrong type or an unknown field is
            // reported with this file's name before any object is made.
            ReadValue(*f->type, value, nullptr, fc);
            // The value keeps its own file and link root. Fields of one component can come from a
            // prefab and from the scene that overrides it, and each has its links resolved from
            // where it was written.
            FieldValue v{f, value, linkRoot, &out_.Label(file)};
            bool replaced = false;
            // A field given before, by the prefab, is replaced as a whole and keeps its place in
            // the order. Arrays and records are not merged: an override of a list of five with a
            // list of one leaves one.
            for (auto& old : comp.fields)
                if (old.field == f) {
                    old = v;
                    replaced = true;
                }
            if (!replaced) comp.fields.push_back(std::move(v));
        });
    }

    void Children(const J& list, NodeEntry& n, const std::string& path, const std::string& file, int linkRoot) {
        if (!list.is_array()) FailValue({file, path, "children", linkRoot, nullptr}, "expected an array of objects");
        for (const J& c : list) {
            // The child is made in place and then filled. The reference stays good, as the
            // recursion adds to the child's own list and not to this one.
            n.children.emplace_back();
            Object(c, n.children.back(), path, file, linkRoot, false);
        }
    }

    void Instance(const J& j, NodeEntry& n, const std::string& parentPath, const std::string& file, int linkRoot,
                  bool isRoot) {
        ValueContext at{file, parentPath, "prefab", linkRoot, nullptr};
        OnlyKeys(j, {"prefab", "name", "tag", "layer", "shown", "keepOnSceneLoad", "transform", "overrides", "children",
                     "components"},
                 at);
        const J& pj = j["prefab"];
        if (!pj.is_string() || !IsAssetName(pj.template get<std::string>()))
            FailValue(at, "expected a prefab name, got " + Describe(pj));
        std::string prefab = pj.template get<std::string>();
        // Catches a loop through other prefabs too: when a holds a copy of b and b one of a, the
        // stack is a, b as the second a is met. Without this the expansion would not end.
        for (auto& p : prefabStack)
            if (p == prefab) FailValue(at, "prefab " + log::Quote(prefab) + " contains itself");
        // The reference has to last through the expansion below, which may load more prefabs.
        // prefabs_ is a std::map, whose entries stay in place when others are added.
        const J& tpl = Prefab(prefab, at);
        std::string prefabFile = "Prefab file prefabs/" + prefab + ".json";
        // The copy's name: the instance's, else the template's (a template that is itself a copy names its own).
        std::optional<std::string> name;
        if (j.contains("name")) {
            name = Name(j, at);
        } else if (tpl.is_object() && !tpl.contains("name") && tpl.contains("prefab")) {
            // With no name here, the inner copy settles it while it is expanded, by this same
            // choice one level down.
            name.reset();
        } else {
            name = Name(tpl, {prefabFile, "", "", 0, nullptr});
        }
        // The number is taken before going in, so that links inside the prefab can refer to this
        // copy while copies nested in it get higher numbers.
        int root = out_.linkRoots++;
        prefabStack.push_back(prefab);
        // The template's own root is a root of its file; whether the copy may survive loads is the scene's call.
        Object(tpl, n, parentPath, prefabFile, root, true, name ? &*name : nullptr);
        prefabStack.pop_back();
        // When the prefab's root is itself a copy, Object hands it on to Instance, which does not
        // see the name given here. Setting it afterwards makes the outer name win.
        if (name) n.name = *name;
        std::string path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
        // Drops what the prefab's own file said about surviving scene loads; Header below may set
        // it again from the instance, where isRoot tells whether that is allowed.
        n.keep = false;
        // An object can be the root of several copies at once. If prefab a has a copy of b as its
        // root, the inner number is added first and the outer after it, for example 1 and then 0,
        // and links written in either file find this object.
        n.linkRoots.push_back(root);
        ValueContext self{file, path, "", linkRoot, nullptr};
        Header(j, n, self, isRoot);
        // Overrides come before the instance's own components and children, so their paths and
        // component names reach what the prefab brought and not what is added here.
        if (auto it = j.find("overrides"); it != j.end()) Overrides(*it, n, path, file, linkRoot);
        if (auto it = j.find("components"); it != j.end()) Components(*it, n, path, file, linkRoot);
        if (auto it = j.find("children"); it != j.end()) Children(*it, n, path, file, linkRoot);
    }

    void Overrides(const J& list, NodeEntry& n, const std::string& path, const std::string& file, int linkRoot) {
        ValueContext at{file, path, "overrides", linkRoot, nullptr};
        if (!list.is_array()) FailValue(at, "expected an array of overrides");
        for (const J& o : list) {
            if (!o.is_object()) FailValue(at, "an override must be written as a JSON object");
            OnlyKeys(o, {"path", "component", "enabled", "fields", "shown", "tag", "layer", "transform"}, at);
            auto p = o.find("path");
            if (p == o.end() || !p->is_string()) FailValue(at, "an override needs a \"path\" string");
            std::string rel = p->template get<std::string>();
            NodeEntry* target = &n;
            std::string targetPath = path;
            std::string_view rest = rel;
            // Goes down one name at a time: "Body/Wheel" looks for Body among the children of the
            // copy's root and then for Wheel among Body's. An empty path leaves the target at the
            // root. Of children with the same name the first is taken.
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
            // An override without a component changes the object's header only. Values that belong
            // to a component are refused then, as there is nothing to apply them to.
            if (comp == o.end()) {
                if (o.contains("fields") || o.contains("enabled"))
                    FailValue(self, "an override of fields or of \"enabled\" needs a \"component\"");
                continue;
            }
            if (!comp->is_string()) FailValue(self, "\"component\" must be a string");
            ComponentEntry* entry = nullptr;
            // Components are told apart by type name alone, so with two of one type on an object
            // the override goes to the first.
            for (auto& c : target->components)
                if (c.type->name == comp->template get<std::string>()) {
                    entry = &c;
                    break;
                }
            if (!entry)
                FailValue(self, "the prefab copy has no component " + log::Quote(comp->template get<std::string>()) + " here");
            // A copy can switch one of the prefab's components off (a machine shown in a menu drives nothing).
            if (auto e = o.find("enabled"); e != o.end())
                ReadValue(TypeOf<bool>(), *e, &entry->enabled,
                          {file, targetPath, entry->type->name + ".enabled", linkRoot, nullptr});
            // The override's own file and link root are passed on, so a link in it starts from
            // where the override is written and not from inside the prefab.
            if (auto f = o.find("fields"); f != o.end()) Fields(*f, *entry, targetPath, file, linkRoot);
        }
    }

    const J& Prefab(const std::string& name, const ValueContext& at) {
        // A prefab is read and parsed the first time it is named. Later copies walk the same
        // parsed value again, each with its own link root.
        auto it = prefabs_.find(name);
        if (it != prefabs_.end()) return it->second;
        std::string label = "Prefab file prefabs/" + name + ".json";
        std::filesystem::path p = scene_files::PrefabPath(assets_, name);
        if (!std::filesystem::exists(p)) FailValue(at, "no prefab " + log::Quote(name));
        const std::string text = ReadText(p, label);
        out_.NoteSource("prefabs/" + name + ".json", text);
        J j = ParseFile<J>(text, label, out_);
        // Done before the value is stored, so the copies do not meet the key.
        TakeGenerated(j, label);
        return prefabs_.emplace(name, std::move(j)).first->second;
    }

    std::filesystem::path assets_;
    ParsedScene& out_;
    std::map<std::string, J> prefabs_;
};

}  // namespace

// ---- The scene cache ----

namespace {

// A cache holds object trees up to this deep (its reader recurses once per level); a deeper scene is
// simply not cached.
constexpr int kMaxCachedDepth = 512;
// More than a single source file may have, since a cache holds the scene with its prefabs written
// out once per copy.
constexpr std::uintmax_t kMaxCacheBytes = 64u << 20;

// Writes a type out as text for the fingerprint: its kind and name, then in brackets its
// enumerators, its element type and its fields. A change to any of these changes the text and with
// it the hash.
void DescribeType(const TypeDesc& t, std::string& out, int depth) {
    out += std::to_string(static_cast<int>(t.kind));
    out += t.name;
    out += '(';
    // Ends the descent if a type leads back to itself, say a record with a list of its own kind.
    if (depth < 16) {
        for (auto& e : t.enumerators) out += e.first + "=" + std::to_string(e.second) + ",";
        if (t.element) DescribeType(*t.element, out, depth + 1);
        for (auto& f : t.fields) {
            out += f.name + ":";
            DescribeType(*f.type, out, depth + 1);
            out += ',';
        }
    }
    out += ')';
}

// The parsed tree in the cache's body: tables of the files' labels, component types and fields used, then
// the objects depth-first, each with its components, their field values packed, and its children.
class CacheEncoder {
public:
    explicit CacheEncoder(const ParsedScene& parsed) : parsed_(parsed) {}

    // False when the scene cannot be cached (it nests deeper than a cache holds).
    bool Encode(std::string& body) {
        // The tree is written first, into a writer of its own, because the tables of labels, types
        // and fields fill up only as it is walked.
        tree_.U32(static_cast<std::uint32_t>(parsed_.roots.size()));
        for (const NodeEntry& n : parsed_.roots)
            if (!Node(n, 0)) return false;
        scene_cache::Writer w;
        w.U32(static_cast<std::uint32_t>(parsed_.linkRoots));
        w.U32(static_cast<std::uint32_t>(labels_.size()));
        for (const std::string* l : labels_) w.Str(*l);
        w.U32(static_cast<std::uint32_t>(types_.size()));
        for (const ComponentType* t : types_) w.Str(t->name);
        w.U32(static_cast<std::uint32_t>(fields_.size()));
        for (auto& [type, field] : fields_) {
            w.U32(type);
            w.Str(field->name);
        }
        // The tables go before the tree, as the decoder has to know them before it meets an index
        // into one.
        body = std::move(w.bytes());
        body += tree_.bytes();
        return true;
    }

private:
    template <class T>
    static std::uint32_t IndexOf(std::vector<T>& table, const T& item) {
        // An item gets its place the first time it is used and the same one after that. Labels are
        // compared as pointers, which works because ParsedScene::Label gives one pointer for each
        // text.
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i] == item) return static_cast<std::uint32_t>(i);
        table.push_back(item);
        return static_cast<std::uint32_t>(table.size() - 1);
    }

    bool Node(const NodeEntry& n, int depth) {
        // The decoder refuses the same depth, so a scene it could not read back is given up here.
        if (depth >= kMaxCachedDepth) return false;
        scene_cache::Writer& w = tree_;
        w.Str(n.name);
        w.Str(n.tag);
        w.I32(n.layer);
        // Bit 1 is shown and bit 2 is keep, so a visible object that survives scene loads has the
        // value 3.
        w.U8(static_cast<std::uint8_t>((n.shown ? 1 : 0) | (n.keep ? 2 : 0)));
        for (const Vec3* v : {&n.position, &n.rotation, &n.scale}) {
            w.F32(v->x);
            w.F32(v->y);
            w.F32(v->z);
        }
        w.U32(static_cast<std::uint32_t>(n.linkRoots.size()));
        for (int r : n.linkRoots) w.I32(r);
        w.U32(static_cast<std::uint32_t>(n.components.size()));
        for (const ComponentEntry& c : n.components) {
            const std::uint32_t type = IndexOf(types_, c.type);
            w.U32(type);
            w.U8(c.enabled ? 1 : 0);
            w.U32(static_cast<std::uint32_t>(c.fields.size()));
            for (const FieldValue& f : c.fields) {
                // The table is keyed by type and field together, and the decoder checks that the
                // field belongs to the component it is used in.
                w.U32(IndexOf(fields_, std::pair<std::uint32_t, const FieldDesc*>(type, f.field)));
                w.I32(f.linkRoot);
                w.U32(IndexOf(labels_, f.file));
                std::visit(
                    [&](const auto& v) {
                        // Writer leaves the order of members to the caller; this passes them on
                        // sorted, as the reader requires.
                        w.Value(v, [](const auto& object, auto&& fn) { ForEachInKeyOrder(object, fn); });
                    },
                    f.value);
            }
        }
        w.U32(static_cast<std::uint32_t>(n.children.size()));
        for (const NodeEntry& c : n.children)
            if (!Node(c, depth + 1)) return false;
        return true;
    }

    const ParsedScene& parsed_;
    scene_cache::Writer tree_;
    std::vector<const std::string*> labels_;
    std::vector<const ComponentType*> types_;
    std::vector<std::pair<std::uint32_t, const FieldDesc*>> fields_;
};

// Reads a body back into a parsed scene, checking everything the build relies on, so that what comes out
// is a tree a scene file could have given. Throws scene_cache::Damaged.
class CacheDecoder {
public:
    CacheDecoder(std::string_view body, ParsedScene& out) : r_(body), out_(out) {}

    void Decode() {
        const std::uint32_t linkRoots = r_.U32();
        // A string is at least its 4-byte length, which gives the smallest entry here. The fields
        // below take 8, a type index and a string.
        for (std::uint32_t i = 0, n = r_.Count(4); i < n; ++i) out_.labels.emplace_back(r_.Str());
        for (std::uint32_t i = 0, n = r_.Count(4); i < n; ++i) {
            // Names are looked up again in the running game's registry, so no pointer or registry
            // order is kept in the file.
            const ComponentType* t = ComponentRegistry::Get().Find(r_.Str());
            if (!t) throw scene_cache::Damaged("an unknown component type");
            types_.push_back(t);
        }
        for (std::uint32_t i = 0, n = r_.Count(8); i < n; ++i) {
            const std::uint32_t type = r_.U32();
            if (type >= types_.size()) throw scene_cache::Damaged("a field of no type");
            const FieldDesc* f = types_[type]->FindField(r_.Str());
            if (!f) throw scene_cache::Damaged("an unknown field");
            fields_.emplace_back(type, f);
        }
        // Set before the first object is read, since Node checks each link root against it.
        linkRoots_ = linkRoots;
        // An object takes more than 40 bytes, its position, rotation and scale alone being 36, so
        // a good count passes while a false one cannot make resize allocate far beyond what the
        // file could hold.
        const std::uint32_t roots = r_.Count(40);
        out_.roots.resize(roots);
        for (NodeEntry& n : out_.roots) Node(n, 0);
        if (!r_.AtEnd()) throw scene_cache::Damaged("bytes after the objects");
        // Every copy's root is one object's; more roots than that would only be empty slots.
        if (linkRoots > rootsSeen_) throw scene_cache::Damaged("more prefab copies than objects hold");
        out_.linkRoots = static_cast<int>(linkRoots);
    }

private:
    void Node(NodeEntry& n, int depth) {
        if (depth >= kMaxCachedDepth) throw scene_cache::Damaged("objects nest too deep");
        n.name = std::string(r_.Str());
        // The same rule as Parser::Name; the paths of links depend on it.
        if (n.name.empty() || n.name.find('/') != std::string::npos) throw scene_cache::Damaged("a bad object name");
        n.tag = std::string(r_.Str());
        n.layer = r_.I32();
        if (n.layer < 0 || n.layer > 31) throw scene_cache::Damaged("a layer out of range");
        const std::uint8_t flags = r_.U8();
        // Two flag bits are defined, and an object below a root must not have the second, just as
        // Header refuses it in a file.
        if (flags > 3 || ((flags & 2) && depth > 0)) throw scene_cache::Damaged("bad object flags");
        n.shown = flags & 1;
        n.keep = flags & 2;
        for (Vec3* v : {&n.position, &n.rotation, &n.scale}) {
            v->x = r_.F32();
            v->y = r_.F32();
            v->z = r_.F32();
        }
        const std::uint32_t roots = r_.Count(4);
        for (std::uint32_t i = 0; i < roots; ++i) {
            const std::int32_t root = r_.I32();
            if (root < 0 || static_cast<std::uint32_t>(root) >= linkRoots_) throw scene_cache::Damaged("a bad copy root");
            n.linkRoots.push_back(root);
            ++rootsSeen_;
        }
        // The smallest component is 9 bytes: 4 for its type, 1 for enabled and 4 for the count of
        // fields.
        const std::uint32_t comps = r_.Count(9);
        // A vector that lives in the arena takes the member's place, and it gets its full size at
        // once, so no storage is left behind by growth. Fields and children are treated the same
        // way.
        n.components = Entries<ComponentEntry>(EntryAllocator<ComponentEntry>(&out_.arena));
        n.components.resize(comps);
        for (ComponentEntry& c : n.components) {
            const std::uint32_t type = r_.U32();
            if (type >= types_.size()) throw scene_cache::Damaged("a component of no type");
            c.type = types_[type];
            const std::uint8_t enabled = r_.U8();
            if (enabled > 1) throw scene_cache::Damaged("a bad enabled flag");
            c.enabled = enabled == 1;
            // The smallest field is 13 bytes: three numbers of 4 and the tag of a null value.
            const std::uint32_t fields = r_.Count(13);
            c.fields = Entries<FieldValue>(EntryAllocator<FieldValue>(&out_.arena));
            c.fields.reserve(fields);
            for (std::uint32_t i = 0; i < fields; ++i) {
                const std::uint32_t field = r_.U32();
                // The build writes through the field's own accessor into the component. A field of
                // another type would reach into memory laid out differently, so the pair has to
                // match.
                if (field >= fields_.size() || fields_[field].first != type)
                    throw scene_cache::Damaged("a field of another component");
                const std::int32_t linkRoot = r_.I32();
                if (linkRoot < -1 || linkRoot >= static_cast<std::int64_t>(linkRoots_))
                    throw scene_cache::Damaged("a bad copy root");
                const std::uint32_t label = r_.U32();
                if (label >= out_.labels.size()) throw scene_cache::Damaged("a bad file label");
                // Value checks that the packed bytes are well formed and returns a view into them.
                // Whether the value suits the field's type is checked by ReadValue when the build
                // writes it.
                c.fields.push_back({fields_[field].second, r_.Value(), linkRoot, &out_.labels[label]});
            }
            ++out_.components;
        }
        ++out_.objects;
        const std::uint32_t children = r_.Count(40);
        n.children = Entries<NodeEntry>(EntryAllocator<NodeEntry>(&out_.arena));
        n.children.resize(children);
        for (NodeEntry& c : n.children) Node(c, depth + 1);
    }

    scene_cache::Reader r_;
    ParsedScene& out_;
    std::vector<const ComponentType*> types_;
    std::vector<std::pair<std::uint32_t, const FieldDesc*>> fields_;
    std::uint32_t linkRoots_ = 0;
    std::uint32_t rootsSeen_ = 0;
};

// Reads a file for the cache's purposes: any failure becomes Damaged, so it ends in a fall back to
// the scene file and not in an error for the caller.
std::string ReadBytes(const std::filesystem::path& p, std::uintmax_t limit) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec) throw scene_cache::Damaged("cannot be read");
    if (size > limit) throw scene_cache::Damaged("too large");
    std::string bytes;
    switch (ReadWhole(p, size, limit, bytes)) {
        case ReadResult::Ok: return bytes;
        case ReadResult::TooLarge: throw scene_cache::Damaged("too large");
        case ReadResult::CannotRead: break;
    }
    throw scene_cache::Damaged("cannot be read");
}

// Why a cache's sources differ from the files now; empty when they are the same.
std::string Stale(const std::filesystem::path& assets, const std::string& name, const std::string& text,
                  const std::vector<scene_cache::Source>& sources) {
    const std::string scenePath = "scenes/" + name + ".json";
    // The first source has to be the scene itself. This also catches a cache file that was renamed
    // to stand for another scene.
    if (sources.empty() || sources.front().path != scenePath) throw scene_cache::Damaged("made of another scene");
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const scene_cache::Source& s = sources[i];
        std::string bytes;
        if (i == 0) {
            // The scene's text was read by the caller, and comparing that very text leaves no gap
            // between what is checked and what would be parsed.
            bytes = text;
        } else {
            // Only prefab files, by plain name: a cache names no other file to read.
            const std::string_view file = s.path;
            // The 13 characters taken off are the 8 of "prefabs/" and the 5 of ".json":
            // "prefabs/lamp.json" has 17, which leaves the 4 of "lamp".
            if (!file.starts_with("prefabs/") || !file.ends_with(".json") ||
                !IsAssetName(std::string(file.substr(8, file.size() - 13))))
                throw scene_cache::Damaged("names a file that is no prefab");
            const std::filesystem::path p = assets / s.path;
            if (!std::filesystem::exists(p)) return s.path + " is gone";
            try {
                bytes = ReadBytes(p, kMaxFileBytes);
            } catch (const scene_cache::Damaged&) {
                return s.path + " cannot be read";
            }
        }
        // The size is compared first, so a file of another length needs no hashing.
        if (bytes.size() != s.size || scene_cache::Hash(bytes) != s.hash) return s.path + " changed";
    }
    return {};
}

// The cached parse of the scene whose file holds text, or null (no cache, or one out of date or damaged,
// which is logged).
std::shared_ptr<const ParsedScene> FromCache(const std::filesystem::path& assets, const std::string& name,
                                             const std::string& label, const std::string& text,
                                             const std::filesystem::path& cache) {
    std::error_code ec;
    // Having no cache yet is ordinary, so nothing is logged for it.
    if (!std::filesystem::exists(cache, ec)) return nullptr;
    auto out = std::make_shared<ParsedScene>();
    try {
        // The bytes go into the result before anything is read from them, because the decoded
        // values point into this very string.
        out->cacheBytes = ReadBytes(cache, kMaxCacheBytes);
        const scene_cache::Framed framed = scene_cache::Unframe(out->cacheBytes, scene_cache::TypesFingerprint());
        // The sources are compared before the tree is decoded, so an outdated cache costs no
        // decoding.
        if (const std::string why = Stale(assets, name, text, framed.sources); !why.empty()) {
            log::Info("Scene cache {} is out of date ({}); reading the scene file", cache.string(), why);
            return nullptr;
        }
        out->name = name;
        out->file = label;
        // If this throws halfway, the partly filled scene goes away with out and is not seen by
        // the caller.
        CacheDecoder(framed.body, *out).Decode();
    } catch (const scene_cache::Damaged& e) {
        log::Info("Scene cache {} is damaged ({}); reading the scene file", cache.string(), e.what());
        return nullptr;
    }
    return out;
}

// Best effort: a cache that cannot be written only means the next load reads the scene file again.
void WriteCache(const ParsedScene& parsed, const std::filesystem::path& cache) {
    std::string body;
    if (!CacheEncoder(parsed).Encode(body)) return;
    const std::string bytes = scene_cache::Frame(scene_cache::TypesFingerprint(), parsed.sources, body);
    // Whatever the reader would refuse is not written.
    try {
        // Runs the new bytes through the same steps a later load will take, into a scene that is
        // thrown away afterwards.
        ParsedScene check;
        CacheDecoder(scene_cache::Unframe(bytes, scene_cache::TypesFingerprint()).body, check).Decode();
    } catch (const scene_cache::Damaged&) {
        return;
    }
    // Together with the process id this gives each write a name of its own, so two threads or two
    // games saving the same scene do not write into one file.
    static std::atomic<unsigned> written{0};
    std::error_code ec;
    // A failure here is not looked at, as opening the file below then fails and is reported.
    std::filesystem::create_directories(cache.parent_path(), ec);
    const std::filesystem::path temp =
        cache.string() + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(written++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because the last bytes may be written only now and a full disk
        // would show up here.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            log::Info("Scene cache {} cannot be written; scenes are read from their files", cache.string());
            return;
        }
    }
    // The file is complete before it takes the cache's name. The temporary file lies in the same
    // folder, so the rename replaces the old cache in one step and a reader finds either the old
    // or the new one.
    std::filesystem::rename(temp, cache, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        log::Info("Scene cache {} cannot be written; scenes are read from their files", cache.string());
    }
}

}  // namespace

std::uint64_t scene_cache::TypesFingerprint() {
    // Worked out once, at the first call, and kept. Component types have to be registered before
    // that, or they are missing from the fingerprint for the rest of the run.
    static const std::uint64_t fingerprint = [] {
        auto types = ComponentRegistry::Get().All();
        // Sorted by name, so the order in which types were registered does not make a cache look
        // outdated.
        std::stable_sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
        std::string d;
        for (const ComponentType* t : types) {
            d += t->name + "{";
            // Fields stay in their declared order, so moving one changes the fingerprint as adding
            // one does.
            for (auto& f : t->fields) {
                d += f.name + ":";
                DescribeType(*f.type, d, 0);
                d += ';';
            }
            for (auto& m : t->methods)
                d += m.name + "/" + std::to_string(m.arity) + std::to_string(static_cast<int>(m.argKind)) + ";";
            d += '}';
        }
        return scene_cache::Hash(d);
    }();
    return fingerprint;
}

// ---- Building ----

struct SceneBuild::Impl {
    // One object still to be made. The parent is an index into items, and it serves for objects as
    // well, because Create adds one object for each item in the same order.
    struct Item {
        const NodeEntry* comp;
        int parent;
        std::uint64_t pathKey;  // LinkResolver::PathKey of its path from the scene root
    };
    // A component that exists but has not had its fields written.
    struct Pending {
        const ComponentEntry* comp;
        Behaviour* component;
    };
    // Held for as long as the build lives, since items and pending point into its entries.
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

    // Lists the tree with each parent ahead of its children, so that Create can take the items in
    // order and find the parent already made. The path keys are worked out on the way down, from
    // the parent's key.
    void Flatten(const NodeEntry& n, int parent) {
        const int index = static_cast<int>(items.size());
        const std::uint64_t key =
            parent < 0 ? LinkResolver::PathKey(LinkResolver::kPathSeed, n.name)
                       : LinkResolver::PathKey(LinkResolver::PathKey(items[static_cast<size_t>(parent)].pathKey, "/"), n.name);
        items.push_back({&n, parent, key});
        for (auto& c : n.children) Flatten(c, index);
    }

    void Create(const Item& item) {
        const NodeEntry& s = *item.comp;
        Transform* parent = item.parent < 0 ? nullptr : &objects.at(static_cast<size_t>(item.parent))->transform();
        GameObject& g = scene->CreateObject(s.name, parent);
        g.Reserve(s.components.size(), s.children.size());
        g.SetTag(s.tag);
        g.SetLayer(s.layer);
        g.transform().SetLocalPosition(s.position);
        // A new transform is unrotated already (and working out the rotation of zero angles costs trig).
        if (s.rotation != Vec3{}) g.transform().SetLocalEulerAngles(s.rotation);
        g.transform().SetLocalScale(s.scale);
        g.SetShown(s.shown);
        if (s.keep) g.KeepOnSceneLoad();
        // Links written in a prefab start from the object at the root of its copy. From here on
        // the resolver can find it under each number it was given.
        for (int r : s.linkRoots) resolver.roots.at(static_cast<size_t>(r)) = &g;
        resolver.Add(item.pathKey, &g);
        objects.push_back(&g);
        for (auto& c : s.components) {
            std::unique_ptr<Behaviour> b = c.type->create();
            b->SetEnabled(c.enabled);
            Behaviour& ref = g.Attach(std::move(b));
            // The fields wait until all objects stand. Writing them now would make a link to a
            // later object fail.
            pending.push_back({&c, &ref});
        }
    }

    void Fill(const Pending& p) {
        for (const FieldValue& f : p.comp->fields) {
            // The path is left empty and the object given in its place, so the text of the path is
            // put together only if a value is refused.
            ValueContext c = ValueContext::Member(*f.file, {}, p.comp->type->name, f.field->name, f.linkRoot, &resolver);
            c.object = &p.component->gameObject();
            // The same readers as in the parsing pass, now with an address and a resolver. For a
            // scene from a cache this is the first time the values are checked against their field
            // types.
            std::visit([&](const auto& value) { ReadValue(*f.field->type, value, f.field->access(p.component), c); },
                       f.value);
        }
    }
};

SceneBuild::SceneBuild(std::shared_ptr<const ParsedScene> parsed) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.parsed = std::move(parsed);
    s.scene = std::make_unique<Scene>(s.parsed->name);
    s.scene->Suspend();
    s.resolver.scene = s.scene.get();
    // The slots must exist before the first object is created, because Create writes to them by
    // number.
    s.resolver.roots.assign(static_cast<size_t>(s.parsed->linkRoots), nullptr);
    s.items.reserve(static_cast<size_t>(s.parsed->objects));
    s.objects.reserve(static_cast<size_t>(s.parsed->objects));
    s.pending.reserve(static_cast<size_t>(s.parsed->components));
    s.resolver.Reserve(static_cast<size_t>(s.parsed->objects));
    s.scene->Reserve(static_cast<size_t>(s.parsed->objects), static_cast<size_t>(s.parsed->components));
    for (auto& r : s.parsed->roots) s.Flatten(r, -1);
    // A component counts twice, once when it is made and once when its fields are written: 10
    // objects with 15 components are 40 units.
    s.total = s.parsed->objects + 2 * s.parsed->components;
}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(int maxUnits) {
    Impl& s = *impl_;
    // There is no scene left after a step that failed or after Take, so going on is refused.
    if (!s.scene) throw SceneFileError("Scene " + s.parsed->name + ": the build was discarded");
    try {
        int budget = maxUnits;
        while (budget > 0 && s.nextItem < s.items.size()) {
            const auto& item = s.items[s.nextItem++];
            s.Create(item);
            // An object is made together with its components and not split, so a step may run over
            // its budget: one with 5 components costs 6 units even if a single unit was left.
            int units = 1 + static_cast<int>(item.comp->components.size());
            budget -= units;
            s.done += units;
        }
        // Begins only when the last object has been made, in the same step if there is budget
        // left.
        while (budget > 0 && s.nextItem == s.items.size() && s.nextPending < s.pending.size()) {
            s.Fill(s.pending[s.nextPending++]);
            --budget;
            ++s.done;
        }
    } catch (...) {
        // A half-built scene is of no use to the caller, so it goes at once, and the error is
        // passed on.
        s.scene.reset();
        throw;
    }
    return s.nextItem == s.items.size() && s.nextPending == s.pending.size();
}

int SceneBuild::unitsDone() const { return impl_->done; }
int SceneBuild::unitsTotal() const { return impl_->total; }

// Hands over the scene as it stands, whether or not the build is finished, and leaves none behind.
// Callers wait for Step to return true.
std::unique_ptr<Scene> SceneBuild::Take() { return std::move(impl_->scene); }

namespace {

template <class J>
std::shared_ptr<const ParsedScene> SceneFrom(const std::filesystem::path& assets, const std::string& name,
                                             const std::string& label, const std::string& text, bool keepSources) {
    auto out = std::make_shared<ParsedScene>();
    out->keepSources = keepSources;
    // Has to come before the parser runs, which notes the prefabs as it meets them.
    out->NoteSource("scenes/" + name + ".json", text);
    J j = ParseFile<J>(text, label, *out);
    TakeGenerated(j, label);
    out->name = name;
    out->file = label;
    ValueContext at{label, "", "", -1, nullptr};
    if (!j.is_object()) FailValue(at, "expected an object with \"objects\"");
    OnlyKeys(j, {"objects"}, at);
    auto objs = j.find("objects");
    if (objs == j.end() || !objs->is_array()) FailValue(at, "expected an array \"objects\"");
    Parser<J> parser(assets, *out);
    for (auto it = objs->begin(); it != objs->end(); ++it) {
        out->roots.emplace_back();
        // The link root of -1 makes links in the scene file itself start at the scene root.
        parser.Object(*it, out->roots.back(), "", label, -1, true);
    }
    return out;
}

template <class J>
std::shared_ptr<const ParsedScene> PrefabFrom(const std::filesystem::path& assets, const std::string& name,
                                              const std::string& label, const std::string& text) {
    auto out = std::make_shared<ParsedScene>();
    J j = ParseFile<J>(text, label, *out);
    TakeGenerated(j, label);
    out->name = "prefab " + name;
    out->file = label;
    // Number 0 is set aside for the prefab itself, so copies inside it are numbered from 1.
    out->linkRoots = 1;
    Parser<J> parser(assets, *out);
    // The prefab counts as being expanded already, which makes a copy of itself inside it an
    // error.
    parser.prefabStack.push_back(name);
    out->roots.emplace_back();
    parser.Object(j, out->roots.back(), "", label, 0, true);
    // Its own links are relative to its root, even when the root itself is a copy of another prefab.
    out->roots.back().linkRoots.push_back(0);
    return out;
}

// simdjson first, when built with it. Whatever that path refuses (a file with an error, or one nlohmann
// would read differently) is read again by nlohmann, whose result or error is the answer: the fast path
// only ever saves time.
template <class Parse>
std::shared_ptr<const ParsedScene> ParseEither(Parse parse) {
#if GW_HAVE_SIMDJSON
    try {
        // Each attempt makes a ParsedScene of its own, so nothing half read is carried into the
        // second one, and that one reads the prefabs again too.
        return parse.template operator()<SjValue>();
    } catch (...) {
    }
#endif
    return parse.template operator()<json>();
}

std::shared_ptr<const ParsedScene> ParseText(const std::filesystem::path& assets, const std::string& name,
                                             const std::string& text, bool keepSources) {
    std::string label = "Scene file scenes/" + name + ".json";
    // Text handed in through ParseSceneText has not passed ReadText, so the limit is applied here
    // as well.
    if (text.size() > kMaxFileBytes)
        throw SceneFileError(label + ": " + std::to_string(text.size()) + " bytes is more than the " +
                             std::to_string(kMaxFileBytes >> 20) + " MB a file may hold");
    return ParseEither([&]<class J>() { return SceneFrom<J>(assets, name, label, text, keepSources); });
}

}  // namespace

// ---- Files ----

namespace scene_files {

std::filesystem::path ScenePath(const std::filesystem::path& assets, const std::string& name) {
    return assets / "scenes" / (name + ".json");
}

std::filesystem::path PrefabPath(const std::filesystem::path& assets, const std::string& name) {
    return assets / "prefabs" / (name + ".json");
}

std::filesystem::path CachePath(const std::filesystem::path& cacheFolder, const std::string& name) {
    return cacheFolder / (name + ".scenecache");
}

std::filesystem::path CacheFolder(const std::filesystem::path& dataFolder) { return dataFolder / "scene-cache"; }

std::shared_ptr<const ParsedScene> ParseScene(const std::filesystem::path& assets, const std::string& name,
                                              const std::filesystem::path& cacheFolder) {
    std::string label = "Scene file scenes/" + name + ".json";
    // The name is checked before it becomes part of a path.
    if (!IsAssetName(name)) throw SceneFileError("Scene name " + log::Quote(name) + " is not a plain file name");
    std::filesystem::path p = ScenePath(assets, name);
    if (!std::filesystem::exists(p)) throw SceneFileError(label + ": no such file");
    // The scene file is read even when a cache exists, because its size and hash decide whether
    // the cache still holds.
    const std::string text = ReadText(p, label);
    if (cacheFolder.empty()) return ParseSceneText(assets, name, text);
    const std::filesystem::path cache = CachePath(cacheFolder, name);
    if (auto cached = FromCache(assets, name, label, text, cache)) return cached;
    // The sources are kept this time, as the cache to be written must list them.
    auto parsed = ParseText(assets, name, text, true);
    WriteCache(*parsed, cache);
    return parsed;
}

std::shared_ptr<const ParsedScene> ParseSceneText(const std::filesystem::path& assets, const std::string& name,
                                                  const std::string& text) {
    return ParseText(assets, name, text, false);
}

std::shared_ptr<const ParsedScene> ParsePrefab(const std::filesystem::path& assets, const std::string& name) {
    std::string label = "Prefab file prefabs/" + name + ".json";
    if (!IsAssetName(name)) throw SceneFileError("Prefab name " + log::Quote(name) + " is not a plain file name");
    std::filesystem::path p = PrefabPath(assets, name);
    if (!std::filesystem::exists(p)) throw SceneFileError(label + ": no such file");
    const std::string text = ReadText(p, label);
    return ParseEither([&]<class J>() { return PrefabFrom<J>(assets, name, label, text); });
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
        // text is set only on success, and error only on failure; the other one is left as it was.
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
        // A resource without "fields" is accepted and leaves dst as it is.
        if (auto f = j.find("fields"); f != j.end()) {
            if (type.kind != FieldKind::Record) FailValue(at, type.name + " has no fields");
            // Two passes over the same value: the first writes nothing, so a value of the wrong
            // shape is refused before dst is touched. Links and types that read themselves are
            // judged fully only in the second.
            ReadValue(type, *f, nullptr, {label, "", type.name, -1, nullptr});
            ReadValue(type, *f, dst, {label, "", type.name, -1, nullptr});
        }
        return true;
    } catch (const SceneFileError& e) {
        error = e.what();
        return false;
    }
}

std::unique_ptr<Scene> LoadScene(const std::filesystem::path& assets, const std::string& name,
                                 const std::filesystem::path& cacheFolder) {
    SceneBuild build(ParseScene(assets, name, cacheFolder));
    // With this budget a single call does the whole build, or throws.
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
        // Names keep the order of the file; one listed twice is an error.
        for (auto& o : out)
            if (o == s.get<std::string>()) throw SceneFileError(label + ": " + log::Quote(o) + " is listed twice");
        out.push_back(s.get<std::string>());
    }
    if (out.empty()) throw SceneFileError(label + ": lists no scenes");
    return out;
}

std::map<std::string, std::string> ReadPrefetchTable(const std::filesystem::path& assets) {
    std::string label = "Build list scenes/build.json";
    json j = ParseJson(ReadText(assets / "scenes" / "build.json", label), label);
    std::map<std::string, std::string> out;
    // The table is optional. Without it the result is empty, and the list of scenes is not looked
    // at.
    if (!j.is_object() || !j.contains("prefetch")) return out;
    const json& table = j["prefetch"];
    if (!table.is_object()) throw SceneFileError(label + ": \"prefetch\" is not {\"scene\": \"next scene\"}");
    // Reads the file a second time through ReadBuildList, which also applies its checks, so both
    // names of a pair can be held against a valid list.
    const std::vector<std::string> build = ReadBuildList(assets);
    auto inBuild = [&](const std::string& name) { return std::find(build.begin(), build.end(), name) != build.end(); };
    for (const auto& [during, next] : table.items()) {
        if (!inBuild(during)) throw SceneFileError(label + ": prefetch: " + log::Quote(during) + " is not in the build");
        if (!next.is_string() || !inBuild(next.get<std::string>()))
            throw SceneFileError(label + ": prefetch: " + Describe(next) + " is not a scene of the build");
        out[during] = next.get<std::string>();
    }
    return out;
}

}  // namespace scene_files
}  // namespace gw
