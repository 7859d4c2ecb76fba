/*
 * Packs, frames and checks the bytes of a scene cache. Frame writes a magic, a hash and then
 * everything the hash covers; Unframe takes the same layout apart and throws Damaged at the first
 * part that does not fit. Reader::Value walks a whole value through CheckValue before it hands out
 * a PackedValue, whose accessors then read with no bounds checks, so a value made any other way
 * could run past the bytes. Numbers are copied in the machine's own byte order on both sides.
 */
#include "platform/core/scene_cache.h"

#include <algorithm>
#include <bit>

namespace gw::scene_cache {

namespace {
constexpr char kMagic[8] = {'G', 'W', 'S', 'C', 'E', 'N', 'E', '\n'};
// Values nest no deeper than the scene files they come from may (the loader's bound).
constexpr int kMaxDepth = 128;

std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
}  // namespace

std::uint64_t Hash(std::string_view bytes) {
    // Four independent lanes over 32-byte strides, each word multiplied off the lanes' chains, then a final
    // mix of all four: fast enough that checking a scene file costs little beside reading it.
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    // The length goes into the first lane because the tail below is padded with zeros: without it
    // "a" and "a" followed by a zero byte would hash alike.
    std::uint64_t lane[4] = {k1 ^ bytes.size(), k2, k1 + k2, k1 - k2};
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    auto step = [&](std::uint64_t& h, std::uint64_t w) { h = std::rotl((h ^ (w * k2)) * k1, 31); };
    for (; n >= 32; p += 32, n -= 32)
        for (int i = 0; i < 4; ++i) step(lane[i], Load64(p + 8 * i));
    // The last 0 to 31 bytes, padded to a full stride. This step runs even when nothing is left
    // over, so an empty input is mixed as well.
    char tail[32] = {};
    std::memcpy(tail, p, n);
    for (int i = 0; i < 4; ++i) step(lane[i], Load64(tail + 8 * i));
    std::uint64_t h = lane[0] ^ std::rotl(lane[1], 17) ^ std::rotl(lane[2], 29) ^ std::rotl(lane[3], 43);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

bool IsUtf8(std::string_view s) {
    // Nearly every string of a scene is plain ASCII: one pass over the high bits settles those.
    {
        std::uint64_t high = 0;
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) high |= Load64(s.data() + i);
        for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
        if ((high & 0x8080808080808080ull) == 0) return true;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Text with a few non-ASCII letters still skips its plain runs eight bytes at a time.
        if (end - p >= 8 && (Load64(reinterpret_cast<const char*>(p)) & 0x8080808080808080ull) == 0) {
            p += 8;
            continue;
        }
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned min;
        // The lead byte gives the number of bytes that follow and the smallest code point that
        // needs them. 0xC0 and 0xC1 are left out, as they could only spell codes below 0x80.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, min = 0x10000;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        // The mask keeps the payload bits of the lead byte, and each following byte adds six. For
        // E2 82 AC, more is 2: 0xE2 & 0x0F is 0x02, then 0x82, then 0x20AC.
        unsigned code = c & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800), codes above the last one, and
        // the surrogate range.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

nlohmann::json PackedValue::ToJson() const {
    switch (tag()) {
        case Tag::Null: return nullptr;
        case Tag::False: return false;
        case Tag::True: return true;
        case Tag::Int: return static_cast<std::int64_t>(Int());
        case Tag::Unsigned: return static_cast<std::uint64_t>(Unsigned());
        case Tag::Double: return Double();
        case Tag::String: return std::string(view());
        case Tag::Array: {
            nlohmann::json j = nlohmann::json::array();
            for (auto it = begin(); it != end(); ++it) j.push_back((*it).ToJson());
            return j;
        }
        case Tag::Object: {
            nlohmann::json j = nlohmann::json::object();
            for (auto it = begin(); it != end(); ++it) j[std::string(it.key())] = (*it).ToJson();
            return j;
        }
    }
    return nullptr;
}

std::string_view Reader::Str() {
    const std::uint32_t n = U32();
    std::string_view s(Take(n), n);
    if (!IsUtf8(s)) throw Damaged("a string that is not UTF-8");
    return s;
}

std::uint32_t Reader::Count(std::size_t minBytes) {
    const std::uint32_t n = U32();
    // The product is taken in 64 bits so it cannot wrap. Passing this test bounds what a caller
    // may allocate for n items by the bytes really present.
    if (static_cast<std::uint64_t>(n) * minBytes > static_cast<std::uint64_t>(end_ - p_))
        throw Damaged("a count past the end");
    return n;
}

PackedValue Reader::Value() {
    // The start is kept before CheckValue moves p_ past the value, so the next read begins right
    // after it.
    const char* at = p_;
    CheckValue(0);
    return PackedValue(at);
}

void Reader::CheckValue(int depth) {
    const auto tag = static_cast<Tag>(U8());
    switch (tag) {
        case Tag::Null:
        case Tag::False:
        case Tag::True: return;
        case Tag::Int:
            // Both parsers read an integer written without a minus sign as unsigned.
            if (static_cast<std::int64_t>(U64()) >= 0) throw Damaged("a signed integer that is not negative");
            return;
        case Tag::Unsigned:
        case Tag::Double: Take(8); return;
        case Tag::String: Str(); return;
        case Tag::Array:
        case Tag::Object: {
            if (depth >= kMaxDepth) throw Damaged("values nest too deep");
            const std::uint32_t count = Count();
            const std::uint32_t length = U32();
            const char* start = p_;
            if (length > static_cast<std::size_t>(end_ - p_)) throw Damaged("a length past the end");
            std::string_view last;
            for (std::uint32_t i = 0; i < count; ++i) {
                if (tag == Tag::Object) {
                    std::string_view key = Str();
                    // Strictly ascending keys also rule out a key that appears twice, which is why
                    // NoteKey needs no check for packed values.
                    if (i > 0 && !(last < key)) throw Damaged("object keys out of order");
                    last = key;
                }
                CheckValue(depth + 1);
            }
            // The stored length must match exactly, since the iterator later steps over an element
            // by that length alone.
            if (static_cast<std::size_t>(p_ - start) != length) throw Damaged("a length that does not fit");
            return;
        }
    }
    throw Damaged("an unknown value tag");
}

std::string Frame(std::uint64_t typesFingerprint, const std::vector<Source>& sources, std::string_view body) {
    Writer rest;
    rest.U32(kFormatVersion);
    rest.U64(typesFingerprint);
    rest.U32(static_cast<std::uint32_t>(sources.size()));
    for (const Source& s : sources) {
        rest.Str(s.path);
        rest.U64(s.size);
        rest.U64(s.hash);
    }
    rest.bytes().append(body);
    Writer out;
    out.bytes().append(kMagic, sizeof kMagic);
    out.U64(Hash(rest.bytes()));
    out.bytes().append(rest.bytes());
    return std::move(out.bytes());
}

Framed Unframe(std::string_view file, std::uint64_t typesFingerprint) {
    // 16 bytes are the magic and the hash; anything shorter has no room for the fields read next.
    if (file.size() < sizeof kMagic + 8 || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        throw Damaged("not a scene cache");
    const std::string_view rest = file.substr(sizeof kMagic + 8);
    Reader r(rest);
    // The version first: another version may check its bytes another way.
    if (r.U32() != kFormatVersion) throw Damaged("made by another version of the loader");
    if (Load64(file.data() + sizeof kMagic) != Hash(rest)) throw Damaged("checksum mismatch");
    if (r.U64() != typesFingerprint) throw Damaged("made for other component types");
    Framed out;
    // The smallest source is 20 bytes: 4 for the length of an empty path and 8 each for size and
    // hash.
    const std::uint32_t n = r.Count(20);
    for (std::uint32_t i = 0; i < n; ++i) {
        Source s;
        s.path = std::string(r.Str());
        s.size = r.U64();
        s.hash = r.U64();
        out.sources.push_back(std::move(s));
    }
    // The body stays a view into file, so the caller must keep those bytes as long as the result
    // is used.
    out.body = r.Rest();
    return out;
}

}  // namespace gw::scene_cache
