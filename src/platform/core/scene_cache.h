#pragma once
// The scene cache's file form (docs/scenes.md, "The scene cache"), for the scene loader only: a packed
// binary form of the values a scene file holds, which the loader's readers take as they take parsed JSON,
// and the framing of a cache file (what it was made from, a checksum of the rest). The loader writes and
// reads the parsed objects with Writer and Reader; a cache is outside input, so every read is checked.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace gw::scene_cache {

// Bumped whenever what the loader writes, or what it makes of a file, changes: older caches are then out
// of date.
inline constexpr std::uint32_t kFormatVersion = 2;

// What the registered component types are (their fields and methods): a cache made by a game with other
// types (a field added, renamed or retyped) is out of date.
std::uint64_t TypesFingerprint();

// A 64-bit hash of bytes (not for security: it tells an edited file from the one a cache was made of).
std::uint64_t Hash(std::string_view bytes);
bool IsUtf8(std::string_view s);

// A cache that cannot be read as written: cut short, a bad tag, a length past the end.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Tag : std::uint8_t { Null, False, True, Int, Unsigned, Double, String, Array, Object };

// A value in the packed form: a tag, then a number, a string, or a count and the byte length of the
// elements (so a value is skipped in one step). Objects keep their keys in ascending order, each once.
// Only Reader::Value makes these, after checking the whole value, so reading one needs no checks.
class PackedValue {
public:
    PackedValue() = default;

    bool is_null() const { return tag() == Tag::Null; }
    bool is_boolean() const { return tag() == Tag::False || tag() == Tag::True; }
    bool is_string() const { return tag() == Tag::String; }
    bool is_array() const { return tag() == Tag::Array; }
    bool is_object() const { return tag() == Tag::Object; }
    bool is_number_float() const { return tag() == Tag::Double; }
    bool is_number_integer() const { return tag() == Tag::Int || tag() == Tag::Unsigned; }
    bool is_number_unsigned() const { return tag() == Tag::Unsigned; }
    bool is_number() const { return is_number_integer() || is_number_float(); }

    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(view());
        } else if constexpr (std::is_same_v<T, bool>) {
            return tag() == Tag::True;
        } else if constexpr (std::is_same_v<T, double>) {
            switch (tag()) {
                case Tag::Int: return static_cast<double>(Int());
                case Tag::Unsigned: return static_cast<double>(Unsigned());
                default: return Double();
            }
        } else if constexpr (std::is_same_v<T, long long>) {
            return tag() == Tag::Unsigned ? static_cast<long long>(Unsigned()) : static_cast<long long>(Int());
        } else {
            static_assert(std::is_same_v<T, unsigned long long>);
            return tag() == Tag::Unsigned ? static_cast<unsigned long long>(Unsigned())
                                          : static_cast<unsigned long long>(Int());
        }
    }
    std::string_view view() const { return {p_ + 5, U32At(p_ + 1)}; }

    class iterator;
    iterator begin() const;
    iterator end() const;
    iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    PackedValue operator[](std::string_view key) const;
    std::size_t size() const { return is_array() || is_object() ? U32At(p_ + 1) : 1; }
    nlohmann::json ToJson() const;
    std::string dump() const { return ToJson().dump(); }

private:
    friend class Reader;
    friend class iterator;
    explicit PackedValue(const char* p) : p_(p) {}
    static std::uint32_t U32At(const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    Tag tag() const { return static_cast<Tag>(*p_); }
    std::int64_t Int() const {
        std::int64_t v;
        std::memcpy(&v, p_ + 1, 8);
        return v;
    }
    std::uint64_t Unsigned() const {
        std::uint64_t v;
        std::memcpy(&v, p_ + 1, 8);
        return v;
    }
    double Double() const {
        double v;
        std::memcpy(&v, p_ + 1, 8);
        return v;
    }
    // Bytes of the whole value.
    std::size_t Size() const {
        switch (tag()) {
            case Tag::Int:
            case Tag::Unsigned:
            case Tag::Double: return 9;
            case Tag::String: return 5 + U32At(p_ + 1);
            case Tag::Array:
            case Tag::Object: return 9 + U32At(p_ + 5);
            default: return 1;
        }
    }
    static constexpr char kNull = 0;
    const char* p_ = &kNull;
};

class PackedValue::iterator {
public:
    iterator() = default;
    std::string_view key() const { return {p_ + 4, PackedValue::U32At(p_)}; }
    PackedValue operator*() const {
        if (!p_) return PackedValue();  // end(): a missing member reads as null
        return PackedValue(object_ ? p_ + 4 + PackedValue::U32At(p_) : p_);
    }
    struct Arrow {
        PackedValue v;
        const PackedValue* operator->() const { return &v; }
    };
    Arrow operator->() const { return {**this}; }
    iterator& operator++() {
        p_ = (**this).p_ + (**this).Size();
        --left_;
        return *this;
    }
    bool operator!=(const iterator& o) const { return left_ != o.left_; }
    bool operator==(const iterator& o) const { return left_ == o.left_; }

private:
    friend class PackedValue;
    iterator(const char* p, std::uint32_t left, bool object) : p_(p), left_(left), object_(object) {}
    const char* p_ = nullptr;  // the member's key (objects) or the element
    std::uint32_t left_ = 0;
    bool object_ = false;
};

inline PackedValue::iterator PackedValue::begin() const {
    if (!is_array() && !is_object()) return {};
    return {p_ + 9, U32At(p_ + 1), is_object()};
}
inline PackedValue::iterator PackedValue::end() const { return {}; }
inline PackedValue::iterator PackedValue::find(std::string_view key) const {
    if (!is_object()) return end();
    for (auto it = begin(); it != end(); ++it)
        if (it.key() == key) return it;
    return end();
}
inline bool PackedValue::contains(std::string_view key) const { return find(key) != end(); }
inline PackedValue PackedValue::operator[](std::string_view key) const { return *find(key); }

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void U64(std::uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void Str(std::string_view s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    // A parsed value (nlohmann's, or a view that answers as it does), members in ascending key order.
    template <class J, class KeyOrder>
    void Value(const J& v, KeyOrder&& inKeyOrder) {
        if (v.is_null()) {
            U8(static_cast<std::uint8_t>(Tag::Null));
        } else if (v.is_boolean()) {
            U8(static_cast<std::uint8_t>(v.template get<bool>() ? Tag::True : Tag::False));
        } else if (v.is_number_float()) {
            U8(static_cast<std::uint8_t>(Tag::Double));
            const double d = v.template get<double>();
            Raw(&d, 8);
        } else if (v.is_number_unsigned()) {
            U8(static_cast<std::uint8_t>(Tag::Unsigned));
            U64(v.template get<unsigned long long>());
        } else if (v.is_number_integer()) {
            U8(static_cast<std::uint8_t>(Tag::Int));
            const std::int64_t i = v.template get<long long>();
            Raw(&i, 8);
        } else if (v.is_string()) {
            U8(static_cast<std::uint8_t>(Tag::String));
            Str(v.template get<std::string>());
        } else {
            const bool object = v.is_object();
            U8(static_cast<std::uint8_t>(object ? Tag::Object : Tag::Array));
            U32(static_cast<std::uint32_t>(v.size()));
            const std::size_t lengthAt = out_.size();
            U32(0);
            if (object) {
                inKeyOrder(v, [&](std::string_view key, const J& member) {
                    Str(key);
                    Value(member, inKeyOrder);
                });
            } else {
                for (auto it = v.begin(); it != v.end(); ++it) Value(*it, inKeyOrder);
            }
            const auto length = static_cast<std::uint32_t>(out_.size() - lengthAt - 4);
            std::memcpy(out_.data() + lengthAt, &length, 4);
        }
    }
    std::string& bytes() { return out_; }

private:
    void Raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

// Reads what Writer wrote. Throws Damaged on anything else.
class Reader {
public:
    explicit Reader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(*Take(1)); }
    std::uint32_t U32() { return Read<std::uint32_t>(); }
    std::int32_t I32() { return Read<std::int32_t>(); }
    std::uint64_t U64() { return Read<std::uint64_t>(); }
    float F32() { return Read<float>(); }
    // UTF-8, as every string of a JSON file is.
    std::string_view Str();
    // Checks the whole value first (tags, lengths, key order, nesting, UTF-8); it points into the bytes.
    PackedValue Value();
    // A count of things each at least minBytes long, checked against what is left.
    std::uint32_t Count(std::size_t minBytes = 1);
    bool AtEnd() const { return p_ == end_; }
    std::string_view Rest() const { return {p_, static_cast<std::size_t>(end_ - p_)}; }

private:
    const char* Take(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) throw Damaged("cut short");
        const char* at = p_;
        p_ += n;
        return at;
    }
    template <class T>
    T Read() {
        T v;
        std::memcpy(&v, Take(sizeof v), sizeof v);
        return v;
    }
    void CheckValue(int depth);
    const char* p_;
    const char* end_;
};

// A source file a cache was made from: its path under the assets folder, size and hash.
struct Source {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
};

// A whole cache file: a header (format version, the component types' fingerprint), the sources, and the
// body, under a checksum of everything after it.
std::string Frame(std::uint64_t typesFingerprint, const std::vector<Source>& sources, std::string_view body);
struct Framed {
    std::vector<Source> sources;
    std::string_view body;  // points into the file's bytes
};
// Throws Damaged (with what is wrong) for a file that is not a cache of this version, is cut short or fails
// its checksum; a cache made for other component types is Damaged too ("made for other component types").
Framed Unframe(std::string_view file, std::uint64_t typesFingerprint);

}  // namespace gw::scene_cache
