/*
 * Translates between Key values and their names in both directions, using one table indexed by the
 * enum and a second one of extra spellings that serves only for reading names.
 */
#include "platform/input/key.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace gw {
namespace {

// Entry i names the Key with value i, so the order must match the enum. A missing name would shift
// the later ones onto the wrong keys and leave a null at the end for KeyFromName to trip over.
constexpr std::array<const char*, static_cast<int>(Key::Count)> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "Shift", "Ctrl", "Alt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "Comma", "Period", "Slash",
};

// Other names people write in scripts.
constexpr std::pair<const char*, Key> kAliases[] = {
    {"Back", Key::Escape},      {"Esc", Key::Escape},        {"Return", Key::Enter},
    {"Up", Key::UpArrow},       {"Down", Key::DownArrow},    {"Left", Key::LeftArrow},
    {"Right", Key::RightArrow}, {"LeftShift", Key::Shift},   {"RightShift", Key::Shift},
    {"Control", Key::Ctrl},     {"LeftCtrl", Key::Ctrl},      {"RightCtrl", Key::Ctrl},       {"0", Key::Alpha0},
    {"1", Key::Alpha1},         {"2", Key::Alpha2},          {"3", Key::Alpha3},
    {"4", Key::Alpha4},         {"5", Key::Alpha5},          {"6", Key::Alpha6},
    {"7", Key::Alpha7},         {"8", Key::Alpha8},          {"9", Key::Alpha9},
};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    // Starts at 1 so that "None" is not accepted as a key; it gives nullopt like an unknown name.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (SameName(name, kNames.at(i))) return static_cast<Key>(i);
    for (auto& [alias, key] : kAliases)
        if (SameName(name, alias)) return key;
    return std::nullopt;
}

const char* KeyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    // Key::Count and values outside the enum fall past the table and give "None"; a negative value
    // wraps to a huge index and does the same.
    return i < kNames.size() ? kNames.at(i) : "None";
}

}  // namespace gw
