#pragma once
// Scene and prefab files (docs/scene_format.md). Reading and checking a file may run on any thread; objects
// are built on the main thread into a suspended scene, which is thrown away whole on any error, so a bad
// file never leaves half a scene behind.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace gw {

struct TypeDesc;

// A refused file. The message names the file, the object path and the field.
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The checked contents of a scene or prefab file, prefab instances expanded. Immutable once made.
struct ParsedScene;

// Builds a parsed scene a few objects at a time (asynchronous loads spread it over frames).
class SceneBuild {
public:
    explicit SceneBuild(std::shared_ptr<const ParsedScene> parsed);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Does up to maxUnits units of work (an object, a component, a component's fields); true when the whole
    // scene exists. Throws SceneFileError (a link to nothing); the partial scene is then discarded.
    bool Step(int maxUnits);
    int unitsDone() const;
    int unitsTotal() const;
    // The finished scene, still suspended (Engine::ActivateScene shows it).
    std::unique_ptr<Scene> Take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace scene_files {

// assets/scenes/<name>.json and assets/prefabs/<name>.json.
std::filesystem::path ScenePath(const std::filesystem::path& assets, const std::string& name);
std::filesystem::path PrefabPath(const std::filesystem::path& assets, const std::string& name);

// Reads and checks a scene file, with the prefabs it uses. Throws SceneFileError.
// With a cache folder, a scene cache there (docs/scenes.md) stands in for the parse while the scene file
// and its prefabs are unchanged; a parse of the files makes a new one. A missing, out-of-date or damaged
// cache never fails a load: the files are read (and the reason logged).
std::shared_ptr<const ParsedScene> ParseScene(const std::filesystem::path& assets, const std::string& name,
                                              const std::filesystem::path& cacheFolder = {});
// The scene cache of a scene in a cache folder, and the cache folder inside a data folder.
std::filesystem::path CachePath(const std::filesystem::path& cacheFolder, const std::string& name);
std::filesystem::path CacheFolder(const std::filesystem::path& dataFolder);
// The same for the text of a scene file already in memory (prefabs still come from assets).
std::shared_ptr<const ParsedScene> ParseSceneText(const std::filesystem::path& assets, const std::string& name,
                                                  const std::string& text);
// The same for a prefab file: one root object whose links are relative to it.
std::shared_ptr<const ParsedScene> ParsePrefab(const std::filesystem::path& assets, const std::string& name);
int ObjectCount(const ParsedScene& parsed);

// Parses and builds at once; the scene is suspended. Throws SceneFileError.
std::unique_ptr<Scene> LoadScene(const std::filesystem::path& assets, const std::string& name,
                                 const std::filesystem::path& cacheFolder = {});

// The scenes of assets/scenes/build.json, the start scene first. Throws SceneFileError.
std::vector<std::string> ReadBuildList(const std::filesystem::path& assets);
// Its "prefetch" table: while the scene of a key is up, the scene named by its value is prepared ahead.
// Empty when there is none. Throws SceneFileError for a table that is not names of the build.
std::map<std::string, std::string> ReadPrefetchTable(const std::filesystem::path& assets);

// A packaged resource, assets/resources/<name>.json, whose "type" must be type's name; its "fields" fill dst.
// False with the reason in error when the file is missing, unreadable, of another type or has a bad value.
bool ReadResource(const std::filesystem::path& assets, const std::string& name, const TypeDesc& type, void* dst,
                  std::string& error);
// The whole text of a resource file whose "type" is type; false with the reason otherwise.
bool ReadResourceText(const std::filesystem::path& assets, const std::string& name, const std::string& type,
                      std::string& text, std::string& error);

}  // namespace scene_files
}  // namespace gw
