#pragma once
// The 3D pass: every shown MeshRenderer of the scene, drawn instanced per shape. One sun (with a shadow
// map fitted to the view, soft-edged by percentage-closer filtering), ambient light, up to four spot
// lights (headlights), material textures, a gradient sky with the sun and distance fog. The frame is drawn
// into an internal target at the quality's resolution scale and copied into the framebuffer that is bound
// when Draw is called, through an anti-aliasing pass on high quality. Needs a current OpenGL 3.3 core context.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_settings.h"

namespace gw {

class Scene;
struct ModelPart;

// One drawn object: its world matrix, the matrix for its normals, its colour and its material (texture
// layer, -1 for none; metres per texture tile).
struct MeshInstance {
    float model[16];
    float normal[9];
    float color[4];
    float material[2];
};

// The material names scene files may use, in texture-layer order.
inline constexpr std::array<const char*, 6> kMaterialNames = {"grass", "dirt", "gravel", "asphalt", "concrete",
                                                              "metal"};
// The layer of a material name; -1 for the empty name or one not in the list.
int MaterialLayer(const std::string& name);

struct SpotLightInstance {
    Vec3 position;
    Vec3 direction;  // unit
    Vec3 color;      // times intensity
    float cosOuter, cosInner, range;
};
inline constexpr int kMaxSpotLights = 4;

// The instances of one part of a loaded model, over every ModelRenderer that shows it.
struct ModelPartInstances {
    const ModelPart* part = nullptr;
    std::vector<MeshInstance> opaque, transparent, casters;
};

// The per-shape instance lists of a scene (objects scaled to nothing are left out), the shadow casters
// among the opaque ones, the instances of each model part, and the shown spot lights. Apart from the GL work so it can be measured and
// tested without a context.
struct DrawList3D {
    std::array<std::vector<MeshInstance>, 6> opaque;
    std::array<std::vector<MeshInstance>, 6> transparent;
    std::array<std::vector<MeshInstance>, 6> casters;
    std::vector<ModelPartInstances> parts;  // lists kept (emptied) between frames
    std::unordered_map<const ModelPart*, std::size_t> partIndex;
    std::vector<SpotLightInstance> spots;
    void Clear();
    int count() const;
};
void CollectMeshes(const Scene& scene, DrawList3D& out);

// The sun's view-projection for the shadow map: an orthographic box around the part of the camera's view
// within shadowDistance, snapped to whole shadow-map texels so shadows do not shimmer as the camera moves.
Mat4 FitShadowToView(Vec3 eye, Vec3 forward, float fovYDeg, float aspect, float nearClip, float shadowDistance,
                     Vec3 towardsSun, int mapSize);

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders, uploads the shapes and the material textures of textureFolder
    // (<material>.png; a missing or bad one is logged and that material drawn in its plain colour); false
    // with the reason in error.
    bool Init(std::string& error, const std::filesystem::path& textureFolder = {});
    void Shutdown();
    // Clears and draws the scene into the bound framebuffer of this size, at RenderSettings::Quality().
    void Draw(const Scene& scene, int width, int height);

private:
    struct Shape {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
        std::size_t instanceCapacity = 0;
    };
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool ok = false;
    };
    void DrawInstances(Shape& shape, const std::vector<MeshInstance>& list);
    void UploadShape(Shape& s, const MeshData& mesh);
    Shape& PartShape(const ModelPart* part);
    static void DropShape(Shape& s);
    bool PrepareTarget(int width, int height);
    bool PrepareShadowMap(int size);
    void LoadTextures(const std::filesystem::path& folder);

    unsigned program_ = 0, depthProgram_ = 0, skyProgram_ = 0, fxaaProgram_ = 0;
    int uViewProjection_ = -1, uSunDirection_ = -1, uSunColor_ = -1, uAmbient_ = -1, uCameraPosition_ = -1,
        uFog_ = -1, uFogColor_ = -1, uLightViewProjection_ = -1, uShadowTaps_ = -1, uShadowTexel_ = -1,
        uShadowBias_ = -1, uSpotCount_ = -1, uSpotPosition_ = -1, uSpotDirection_ = -1, uSpotColor_ = -1,
        uSpotShape_ = -1, uAlbedo_ = -1, uShadowMap_ = -1;
    int uDepthViewProjection_ = -1;
    int uSkyInverse_ = -1, uSkyCamera_ = -1, uSkyZenith_ = -1, uSkyHorizon_ = -1, uSkySun_ = -1,
        uSkySunColor_ = -1, uFxaaFrame_ = -1, uFxaaTexel_ = -1, uFxaaOutput_ = -1;
    std::array<Shape, 6> shapes_{};
    std::unordered_map<const ModelPart*, Shape> partShapes_;
    int modelGeneration_ = -1;
    unsigned emptyVao_ = 0;
    unsigned albedo_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    int shadowSize_ = 0;
    Target target_;
    DrawList3D list_;
    bool ready_ = false;
};

}  // namespace gw
