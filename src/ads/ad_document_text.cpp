/*
 * Turns loosely typed text from an XML document into numbers and strings. The number readers trim
 * blanks, drop one leading plus and then demand that all remaining characters are used, so
 * trailing junk gives no value instead of a partial one. The tree helpers follow child, sibling
 * and parent links without recursing.
 */
#include "ads/ad_document_text.h"

#include <charconv>
#include <cmath>
#include "platform/core/compat.h"

namespace gw::ad_document {
namespace {
std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n\f\v";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}
// Only ASCII letters change, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::optional<int> ParseInt(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign but no plus, so "+5" needs this to read as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), value);
    // A number too big for int sets ec, and "12px" stops at the p, short of the end.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseDecimal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        compat::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // 1e39 fits a double but not a float, so finiteness is tested after narrowing.
    const auto f = static_cast<float>(value);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::vector<pugi::xml_node> Descendants(pugi::xml_node root, const char* name) {
    std::vector<pugi::xml_node> found;
    // Iterative pre-order walk: documents from outside may nest deeply.
    pugi::xml_node n = root.first_child();
    // Climbing stops at root, so the siblings of root itself are not visited.
    while (n && n != root) {
        if (n.type() == pugi::node_element && std::string_view(n.name()) == name) found.push_back(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        if (n && n != root) n = n.next_sibling();
    }
    return found;
}

std::string InnerText(pugi::xml_node node) {
    std::string out;
    // A text node has no children to walk; its own value is the answer.
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
    pugi::xml_node n = node.first_child();
    while (n && n != node) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling()) n = n.parent();
        if (n && n != node) n = n.next_sibling();
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace gw::ad_document
