#pragma once
// Models read from glTF 2.0 binary files (.glb): the node tree with names and placements, and each
// mesh's triangles with the base colour and name of their material. Textures and animation in a file are
// ignored; the renderer lights models like its built-in shapes. Files are read whole into memory, so
// there are limits on what one may hold.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace gw {

struct ModelPart {
    MeshData mesh;
    Color color = Color::White();  // the material's base colour
    std::string material;          // the material's name; a renderer material name puts its texture on
};

struct ModelNode {
    std::string name;
    int parent = -1;
    Mat4 local;  // placement in the parent
    Mat4 world;  // placement in the model
    int mesh = -1;
};

struct Model {
    std::vector<ModelNode> nodes;                 // parents before their children
    std::vector<std::vector<ModelPart>> meshes;   // the parts of each mesh
    // A low-detail file's own: below how many pixels of radius on screen (the full model's bounding sphere)
    // it looks like the full model, read from the file's "asset.extras.drawnBelowPixels"; 0 when unsaid.
    float drawnBelowPixels = 0;
    int FindNode(const std::string& name) const;  // -1 when there is none
    int triangleCount() const;
};

struct ModelLimits {
    std::size_t maxFileBytes = 4u << 20;
    std::size_t maxVertices = 200000;  // over all meshes
    std::size_t maxTriangles = 300000;
    std::size_t maxNodes = 1024;
};

// The model in a .glb file's bytes, or nothing with the reason in error.
std::optional<Model> ParseModel(std::span<const std::uint8_t> bytes, std::string& error,
                                const ModelLimits& limits = {});
std::optional<Model> LoadModelFile(const std::filesystem::path& file, std::string& error,
                                   const ModelLimits& limits = {});

// The models scenes name ("models/<name>.glb", relative to the asset folder), each read once. A file that
// is missing, damaged or not under the asset folder is logged once and then drawn as nothing.
class ModelLibrary {
public:
    static void SetRoot(const std::filesystem::path& assets);
    static const Model* Get(const std::string& name);
    // The low-detail version of a model ("models/lod1/<name>.glb"), drawn where the model is small on
    // screen and for its shadow; null when it has none (or it is damaged, which is logged once).
    static const Model* GetLowDetail(const std::string& name);
    static std::string LowDetailName(const std::string& name);
    static void Clear();
    // Changes whenever loaded models are let go, so whoever holds pointers into them knows.
    static int Generation();
};

}  // namespace gw
