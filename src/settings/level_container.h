#pragma once
// The level list document: a list of levels, each with a start position and a difficulty
// factor, read and written as XML. A tool format only; the game plays the level objects of its scene.
//
//   <LevelContainer>
//     <Levels>
//       <Level>
//         <StartPosition><x>0</x><y>1.5</y><z>-20</z></StartPosition>
//         <DifficultyFactor>2</DifficultyFactor>
//       </Level>
//     </Levels>
//   </LevelContainer>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace gw {

struct Level {
    Vec3 StartPosition;
    int32_t DifficultyFactor = 0;
    bool operator==(const Level&) const = default;
};

struct LevelContainer {
    // Absent: the document has no "Levels" element.
    std::optional<std::vector<Level>> Levels;

    // Creates or truncates the file and writes the document. Failures are std::runtime_error naming the file.
    void Save(const std::filesystem::path& path) const;

    // Read the document. A missing or unreadable file, malformed XML, a root other than "LevelContainer" or a
    // missing or invalid element is a std::runtime_error naming the file (or "text") and the element. A root
    // marked xsi:nil="true" is a document of no container: none.
    static std::optional<LevelContainer> Load(const std::filesystem::path& path);
    static std::optional<LevelContainer> LoadFromText(std::string_view text);
};

}  // namespace gw
