#pragma once
// The 3D pass: every shown MeshRenderer and ModelRenderer of the scene, instanced per shape and per model,
// culled to the view and drawn front to back. One sun (a shadow map fitted to the view with filtered
// edges on high, flattened ground shadows on low), ambient light, many spot and point lights (headlamps, street
// lamps; see light_grid.h), material textures, a gradient sky with the sun and distance fog. Low quality draws at full size straight
// into the framebuffer bound when Draw is called; high draws into an internal target at its resolution
// scale and scales it up into that framebuffer through an anti-aliasing pass. Needs a current OpenGL 3.3
// core or OpenGL ES 3.0 context (the shaders are GLSL ES 3.00; only calls both share are made).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/light_grid.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_settings.h"

namespace gw {

class Scene;
struct Model;

// One drawn object: its world matrix, the matrix for its normals, its colour and its material (texture
// layer, -1 for none; metres per texture tile).
struct MeshInstance {
    float model[16];
    float normal[9];
    float color[4];
    float material[2];
};

// The material names scene files may use, in texture-layer order.
inline constexpr std::array<const char*, 6> kMaterialNames = {"grass",   "dirt",     "gravel",
                                                              "asphalt", "concrete", "metal"};
// The layer of a material name; -1 for the empty name or one not in the list.
int MaterialLayer(const std::string& name);

// The next mip level of `layers` square RGBA layers of size x size texels (size even), stored one after the
// other: each texel the rounded mean of the 2x2 above it, channel by channel, each layer on its own.
std::vector<std::uint8_t> HalveLayers(const std::vector<std::uint8_t>& pixels, std::size_t size, std::size_t layers);


// What the GPU draws for every shape and model: a vertex's own colour and material on top of the
// instance's. Built-in shapes are white with the instance's material (layer -2) and take its colour.
struct BatchVertex {
    Vec3 position;
    Vec3 normal;
    float color[4];
    float material[2];  // texture layer (-1 none, -2 the instance's); 1 where the instance's colour tints
};
struct BatchMesh {
    std::vector<BatchVertex> vertices;
    std::vector<std::uint32_t> indices;
};
BatchMesh ShapeBatchMesh(const MeshData& mesh);
// Every part of a model merged into one mesh in the model's own space, so a model is one draw however
// many parts it has: the opaque parts in solid, the see-through ones (glass) in glass. Paintwork takes the
// instance's colour; other parts keep their own.
void MergeModel(const Model& model, BatchMesh& solid, BatchMesh& glass);

// The instances of one loaded model, over every ModelRenderer that shows it: colour the renderer's,
// material (-1, tiling). Opaque ones draw their glass with the see-through pass; see-through ones draw
// whole in it.
struct ModelInstances {
    const Model* model = nullptr;
    const Model* lowDetail = nullptr;  // drawn where the model is small on screen, and for its shadow
    std::vector<MeshInstance> opaque, transparent, casters;
    // The ModelRenderer behind each opaque and see-through instance, so its detail can follow it over frames.
    std::vector<const void*> opaqueOwners, transparentOwners;
};

// One shown height-field surface: its own mesh (rebuilt as the ground changes, each build with a new
// serial), drawn once at its object's placement.
struct SurfaceInstances {
    const BatchMesh* mesh = nullptr;
    const void* owner = nullptr;
    std::uint64_t serial = 0;
    std::vector<MeshInstance> instance;  // exactly one
    bool castShadows = false;
};

// The per-shape instance lists of a scene (objects scaled to nothing are left out), the shadow casters
// among the opaque ones, the instances of each model, and the shown spot and point lights. Apart from the GL work
// so it can be measured and tested without a context.
struct DrawList3D {
    std::array<std::vector<MeshInstance>, 6> opaque;
    std::array<std::vector<MeshInstance>, 6> transparent;
    std::array<std::vector<MeshInstance>, 6> casters;
    std::vector<ModelInstances> models;  // lists kept (emptied) between frames
    std::unordered_map<const Model*, std::size_t> modelIndex;
    std::vector<SurfaceInstances> surfaces;
    std::vector<LightInstance> lights;
    void Clear();
    int count() const;
};
void CollectMeshes(const Scene& scene, DrawList3D& out);

// The sun's view-projection for the shadow map: an orthographic box around the part of the camera's view
// within shadowDistance, snapped to whole shadow-map texels so shadows do not shimmer as the camera moves.
Mat4 FitShadowToView(Vec3 eye, Vec3 forward, float fovYDeg, float aspect, float nearClip,
                     float shadowDistance, Vec3 towardsSun, int mapSize);

// The sky's outline on screen, in normalised device coordinates: the screen clipped to where the view looks
// at or above the horizon (at most five corners, as a fan; fewer than three when the sky is out of view).
int SkyCorners(const Mat4& inverseViewProjection, Vec3 eye, std::array<Vec2, 6>& out);

// The window depth of the horizontal plane y = planeY as dot(out, (x, y, 1)) at pixel (x, y) of a
// width × height window; false when the camera is not above it.
bool PlaneDepth(const Mat4& viewProjection, Vec3 eye, Vec3 forward, float planeY, int width, int height,
                Vec3& out);

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Uploads the shapes; false with the reason in error. The shaders and the material textures of
    // textureFolder (<material>.png; a missing or bad one is logged and that material drawn in its plain
    // colour) are made when a frame first draws a scene through a camera: screens of UI only never need
    // them. Shaders that do not build are logged then, and such frames are only cleared.
    bool Init(std::string& error, const std::filesystem::path& textureFolder = {});
    void Shutdown();
    // Clears and draws the scene into the bound framebuffer of this size, at RenderSettings::Quality().
    void Draw(const Scene& scene, int width, int height);
    // What the first frame through a camera makes, made ahead for an upcoming scene one piece a call: the
    // shaders, then the material textures. False when there was nothing left to make (or no context).
    bool PrepareAheadPiece();
    // A model's shapes uploaded ahead of the frame that first draws it (null: nothing).
    void UploadAhead(const Model* model);

private:
    struct Shape {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        Vec3 centre;  // bounding sphere of the vertices, for culling
        float radius = 0;
        bool closed = true;  // wound outwards all round, so faces turned away can be skipped
    };
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool ok = false;
    };
    // One lit-pass program: the quality's shadows and textures, with or without the lights' loop.
    struct MainProgram {
        unsigned id = 0;
        int uViewProjection = -1, uSunDirection = -1, uSunColor = -1, uAmbient = -1, uCameraPosition = -1,
            uFog = -1, uFogColor = -1, uLightViewProjection = -1, uShadowTexel = -1, uShadowBias = -1,
            uLightGrid = -1, uGrid = -1,
            uAlbedo = -1, uShadowMap = -1, uEdgeAlpha = -1;
    };
    // A run of this frame's instance buffer drawn with one shape.
    struct Batch {
        Shape* shape = nullptr;
        std::size_t first = 0, count = 0;
        float order = 0;  // draw order key within its pass
        int faces = 0;    // 0 both sides; 1 front faces; -1 front faces of mirrored instances
    };
    bool InitPrograms(std::string& error);
    // Makes what a frame of the scene needs the first time one is drawn; false when it cannot be drawn.
    bool PrepareSceneFrame();
    struct ModelShapes {
        Shape solid, glass;
    };
    void UploadShape(Shape& s, const BatchMesh& mesh);
    ModelShapes& ShapesOf(const Model* model);
    void DropStaleModels();
    void DropModels();  // every model upload and the lists that name them
    static void DropShape(Shape& s);
    bool PrepareTarget(int width, int height);
    bool PrepareShadowMap(int size);
    void LoadTextures(const std::filesystem::path& folder);
    void DrawBatches(const std::vector<Batch>& batches);

    // The frame's passes, in the order Draw runs them; each reads what the frame set up.
    struct Frame;
    void PackInstances(const Frame& f);     // what each pass draws, culled, sorted and uploaded once
    void ShadowPass(const Frame& f);        // the sun's shadow map (high quality)
    void BeginSceneTarget(Frame& f);        // binds and clears where the scene is drawn
    void SkyPass(const Frame& f);           // the sky above the horizon
    void ScenePass(const Frame& f);         // lit solid, flat and see-through things
    void GroundShadowPass(const Frame& f);  // flattened shadows (low quality), within the scene pass
    void PostPass(const Frame& f);          // anti-aliasing and scaling into the output
    // The frame's lights culled to the view, binned into the light grid and uploaded; false when none
    // lights anything in view.
    bool PrepareLights(const Frame& f);
    const MainProgram& UseLitProgram(const Frame& f);

    std::array<std::array<MainProgram, 2>, 2> programs_{};  // [quality][lights]
    unsigned depthProgram_ = 0, skyProgram_ = 0, fxaaProgram_ = 0;
    unsigned groundShadowProgram_ = 0;
    int uDepthViewProjection_ = -1, uGroundViewProjection_ = -1, uGroundSun_ = -1, uGroundHeight_ = -1,
        uGroundShade_ = -1, uGroundDepth_ = -1;
    int uSkyInverse_ = -1, uSkyCamera_ = -1, uSkyZenith_ = -1, uSkyHorizon_ = -1, uSkySun_ = -1,
        uSkySunColor_ = -1, uSkyCorners_ = -1, uSkyEdgeAlpha_ = -1;
    int uFxaaFrame_ = -1, uFxaaTexel_ = -1, uFxaaOutput_ = -1, uFxaaLast_ = -1;
    std::array<Shape, 6> shapes_{};
    std::unordered_map<const Model*, ModelShapes> modelShapes_;
    // Uploaded height-field surfaces by their renderer, with the serial of the mesh uploaded; those not
    // drawn in a frame are let go at its end.
    struct SurfaceShape {
        Shape shape;
        std::uint64_t serial = 0;
        std::uint64_t frame = 0;
    };
    std::unordered_map<const void*, SurfaceShape> surfaceShapes_;
    std::uint64_t drawFrame_ = 0;
    // The model instances drawn in low detail, by their ModelRenderer, with the frame they last were.
    std::unordered_map<const void*, std::uint64_t> lowDetailShown_;
    std::uint64_t detailFrame_ = 0;
    std::vector<char> lowOpaque_, lowTransparent_;  // this frame's choice for one model's instances
    int modelGeneration_ = -1;
    unsigned emptyVao_ = 0;
    unsigned albedo_ = 0;
    std::filesystem::path textureFolder_;
    bool texturesLoaded_ = false;
    bool programsTried_ = false, programsBuilt_ = false;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    int shadowSize_ = 0;
    unsigned instanceBuffer_ = 0;
    unsigned lightGridTexture_ = 0, lightBuffer_ = 0;
    LightGrid grid_;
    std::vector<LightInstance> frameLights_;
    std::vector<float> lightData_;  // the uniform buffer's contents
    Target target_;
    DrawList3D list_;
    // This frame's visible instances, packed once into instanceBuffer_, and the runs each pass draws.
    std::vector<MeshInstance> frameInstances_;
    std::vector<Batch> casterBatches_, solidBatches_, flatBatches_, transparentBatches_;
    std::vector<std::tuple<int, float, std::uint32_t>> sortKeys_;  // group, order, instance
    bool ready_ = false;
};

}  // namespace gw
