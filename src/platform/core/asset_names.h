#pragma once
// Names of scenes, prefabs and resources become file names: only plain names, so that no text from a
// file or a player can reach outside the assets folder.
#include <string_view>

namespace gw {

inline bool IsAssetName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == ' ' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace gw
