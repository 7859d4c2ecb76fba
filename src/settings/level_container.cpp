/*
 * Converts level lists between memory and XML, with pugixml doing the parsing and printing. Save
 * builds the whole document tree first and opens the file only afterwards, then checks the stream
 * for errors. Load reads the file into memory and, like LoadFromText, hands the bytes to a
 * DocumentReader, which checks the root and then reads level by level. Each reading step carries
 * the path of its element, so that Fail can name the exact spot. The first error throws, so a
 * caller never gets a partly read list.
 */
#include "settings/level_container.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include "platform/core/compat.h"

namespace gw {
namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// Being noreturn, it lets callers go on after a failed check without a return value of their own.
[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw std::runtime_error("Level list document " + source + ": " + what);
}

// --- Writing ---

// Culture-neutral, shortest text that reads back to the same float; XML Schema spellings for the rest.
std::string FloatText(float v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "INF" : "-INF";
    }
    // The shortest form of a float needs at most 9 significant digits plus sign, point and
    // exponent, about 15 characters, so 32 are enough and the error code needs no check.
    char buf[32];
    auto r = compat::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// XML keeps an element's text in a child node of its own, hence the two appends. pugixml copies
// the string, so a temporary may be passed.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

// Closes the file on every early exit, including a throw from Fail. unique_ptr does not call it
// for a null handle, so a failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// --- Reading ---

// Attribute xsi:nil="true", with whatever prefix the document bound to the schema-instance namespace.
bool IsNil(pugi::xml_node node) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view name = a.name();
        auto colon = name.find(':');
        // A nil without a prefix belongs to no namespace and does not count.
        if (colon == std::string_view::npos || name.substr(colon + 1) != "nil") {
            continue;
        }
        std::string prefix(name.substr(0, colon));
        bool bound = false;
        // pugixml does not resolve namespaces, so the xmlns declaration is looked up by hand, from
        // the element itself up through its ancestors; it usually sits on the root.
        for (pugi::xml_node n = node; n && !bound; n = n.parent()) {
            bound = std::string_view(n.attribute(("xmlns:" + prefix).c_str()).value()) == kXsiNamespace;
        }
        std::string_view value = a.value();
        // XML Schema spells a true boolean either "true" or "1".
        if (bound && (value == "true" || value == "1")) {
            return true;
        }
    }
    return false;
}

// Strips only the four characters XML counts as white space, so the result does not depend on the
// locale. Blank input gives an empty view; otherwise the view points into the caller's text and
// must not outlive it.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kBlank = " \t\r\n";
    auto b = s.find_first_not_of(kBlank);
    if (b == std::string_view::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(kBlank) - b + 1);
}

class DocumentReader {
public:
    explicit DocumentReader(std::string source) : source_(std::move(source)) {}

    std::optional<LevelContainer> Read(const char* data, size_t size) {
        pugi::xml_document doc;
        // The encoding is detected from the bytes, so a file need not be UTF-8 as Save writes it.
        pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
        if (!parsed) {
            Fail(source_, std::string("malformed XML at ") + Position(data, size, parsed.offset) + ": " +
                              parsed.description());
        }
        pugi::xml_node root = doc.document_element();
        if (!root) {
            Fail(source_, "no root element");
        }
        if (std::string_view(root.name()) != "LevelContainer") {
            Fail(source_, std::string("root element is <") + root.name() + ">, expected <LevelContainer>");
        }
        if (IsNil(root)) {
            return std::nullopt;
        }

        LevelContainer out;
        pugi::xml_node levels = root.child("Levels");
        if (levels && !IsNil(levels)) {
            // The list is created before any level is read, so an empty Levels element gives an
            // empty list, while an absent or nil one leaves the optional unset.
            out.Levels.emplace();
            int index = 0;
            for (pugi::xml_node level : levels.children("Level")) {
                // The index in the path counts from 0 and covers Level elements only; children
                // with other names are skipped.
                out.Levels->push_back(
                    ReadLevel(level, "LevelContainer/Levels/Level[" + std::to_string(index++) + "]"));
            }
        }
        return out;
    }

private:
    Level ReadLevel(pugi::xml_node node, const std::string& path) {
        Level level;
        std::string posPath = path + "/StartPosition";
        pugi::xml_node pos = Require(node, "StartPosition", path);
        level.StartPosition.x = ReadFloat(Require(pos, "x", posPath), posPath + "/x");
        level.StartPosition.y = ReadFloat(Require(pos, "y", posPath), posPath + "/y");
        level.StartPosition.z = ReadFloat(Require(pos, "z", posPath), posPath + "/z");
        level.DifficultyFactor = ReadInt(Require(node, "DifficultyFactor", path), path + "/DifficultyFactor");
        return level;
    }

    // Returns the first child of that name; later duplicates are ignored. The path is the
    // parent's, and the message adds the missing name.
    pugi::xml_node Require(pugi::xml_node parent, const char* name, const std::string& path) {
        pugi::xml_node child = parent.child(name);
        if (!child) {
            Fail(source_, path + ": missing element <" + name + ">");
        }
        return child;
    }

    static std::string_view Number(pugi::xml_node node) {
        std::string_view s = Trim(node.text().get());
        // XML Schema allows a leading plus; from_chars does not.
        if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') {
            // "+5" becomes "5". "+-5" and a lone "+" keep their sign, so the parsers refuse them
            // instead of reading a number nobody wrote.
            s.remove_prefix(1);
        }
        return s;
    }

    float ReadFloat(pugi::xml_node node, const std::string& path) {
        std::string_view s = Number(node);
        if (s == "INF") {
            return INFINITY;
        }
        if (s == "-INF") {
            return -INFINITY;
        }
        if (s == "NaN") {
            return NAN;
        }
        float v = 0;
        // Parsing ignores the locale, so the decimal separator is a point on every machine.
        auto r = compat::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars also takes "inf" and "nan" spellings XML Schema does not have; refuse them.
        bool plain = std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        });
        // Comparing the end pointer catches trailing text: "1.5x" stops at the x and is refused. A
        // value beyond the float range is reported through ec.
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !plain) {
            Fail(source_, path + ": '" + std::string(node.text().get()) + "' is not a float");
        }
        return v;
    }

    int32_t ReadInt(pugi::xml_node node, const std::string& path) {
        std::string_view s = Number(node);
        int32_t v = 0;
        // "2.5" stops at the point and 2147483648 does not fit; the check below refuses both
        // rather than rounding or wrapping.
        auto r = compat::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
            Fail(source_, path + ": '" + std::string(node.text().get()) + "' is not a 32-bit integer");
        }
        return v;
    }

    static std::string Position(const char* data, size_t size, ptrdiff_t offset) {
        int line = 1, column = 1;
        for (ptrdiff_t i = 0; i < offset && static_cast<size_t>(i) < size; ++i) {
            if (data[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    std::string source_;
};

}  // namespace

void LevelContainer::Save(const std::filesystem::path& path) const {
    pugi::xml_document doc;
    // pugixml adds a declaration of its own only when the document has none; this one also states
    // the encoding.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("LevelContainer");
    root.append_attribute("xmlns:xsi") = kXsiNamespace;
    root.append_attribute("xmlns:xsd") = kXsdNamespace;
    // An unset list writes no element and an empty one writes an empty Levels, so reading the file
    // back keeps the two apart.
    if (Levels) {
        pugi::xml_node levels = root.append_child("Levels");
        for (const Level& l : *Levels) {
            pugi::xml_node level = levels.append_child("Level");
            pugi::xml_node pos = level.append_child("StartPosition");
            AddText(pos, "x", FloatText(l.StartPosition.x));
            AddText(pos, "y", FloatText(l.StartPosition.y));
            AddText(pos, "z", FloatText(l.StartPosition.z));
            AddText(level, "DifficultyFactor", std::to_string(l.DifficultyFactor));
        }
    }

    // "wb" creates or truncates, so a shorter document leaves nothing of a longer old one.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        Fail(path.string(), std::string("cannot open for writing: ") + std::strerror(errno));
    }
    // The writer does not report failed writes; they show only in the stream's error flag, which
    // is why it is tested after the flush.
    pugi::xml_writer_file writer(file.get());
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    bool ok = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    // Saved before fclose, which may overwrite errno.
    int err = errno;
    // Ownership is given up so that fclose can be called by hand and its result seen; the deleter
    // would drop the result, and leaving the handle in place would close it twice.
    std::FILE* raw = file.release();
    // fclose stands first so that it runs even when an earlier write has failed.
    ok = std::fclose(raw) == 0 && ok;
    if (!ok) {
        Fail(path.string(), std::string("cannot write: ") + std::strerror(err ? err : errno));
    }
}

std::optional<LevelContainer> LevelContainer::Load(const std::filesystem::path& path) {
    std::string data;
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            Fail(path.string(), std::string("cannot open: ") + std::strerror(errno));
        }
        char buf[64 * 1024];
        size_t n;
        // fread returns 0 both at the end of the file and on an error; ferror below tells them
        // apart, so a failed read is not parsed as a shorter document.
        while ((n = std::fread(buf, 1, sizeof buf, file.get())) > 0) {
            data.append(buf, n);
        }
        if (std::ferror(file.get())) {
            Fail(path.string(), std::string("cannot read: ") + std::strerror(errno));
        }
    }
    return DocumentReader(path.string()).Read(data.data(), data.size());
}

std::optional<LevelContainer> LevelContainer::LoadFromText(std::string_view text) {
    return DocumentReader("(text)").Read(text.data(), text.size());
}

}  // namespace gw
