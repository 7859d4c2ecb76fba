// Writes the gameplay scene as the renderer sees it, for the peer engine's drawing benchmark
// (peer_draw.gd): the camera, the sun, ambient light, sky and fog, and every drawn object with its world
// placement, colour and the very triangles our renderer draws for it. The scene is loaded and run for 60
// frames as bench/render_bench does, at high quality.
//   peer_scene_export OUT_DIR    writes OUT_DIR/gameplay.json (the scene) and OUT_DIR/gameplay.bin (arrays)
//
// Both engines' worlds differ in handedness: everything is mirrored in z on the way out (placements,
// vertices, normals, the camera and the sun), so the peer's picture is ours, not its mirror image; the
// mirror turns each triangle's winding over, which makes it the peer's (front faces clockwise).
//
// Each object's meshes are split into one surface per material (texture layer, solid or see-through), as a
// model file's parts arrive in the peer engine; our renderer merges a model's parts into one draw. A model
// takes the detail our renderer draws it with from this camera (the low-detail version where it is small
// on screen). Texture coordinates are what our vertex shader works out (the object's scaled shape
// projected along its main axis, one tile every `tiling` metres), so objects with a texture get meshes of
// their own.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/height_field_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/model_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/storage/player_state.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kHeight = 720;  // the output's height, which decides a model's detail

json Rgba(const gw::Color& c) { return {c.r, c.g, c.b, c.a}; }
json Mirrored(gw::Vec3 v) { return {v.x, v.y, -v.z}; }

// One surface of an exported mesh: where its arrays start in the binary file, how many vertices and
// indices it has, its material.
struct Surface {
    std::vector<float> positions, normals, colors, uvs;
    std::vector<std::int32_t> indices;
    int layer = -1;  // texture layer, -1 none
    bool glass = false;
};

class Writer {
public:
    explicit Writer(const fs::path& bin) : bin_(bin, std::ios::binary) {}
    bool ok() const { return static_cast<bool>(bin_); }

    // A mesh from batch meshes (solid and see-through), its vertex colours times tint where paint says so,
    // texture coordinates from the instance's scale and tiling; instanceLayer replaces layer -2.
    int Add(const std::string& key, const gw::BatchMesh* solid, const gw::BatchMesh* glass, gw::Color tint,
            int instanceLayer, gw::Vec3 scale, float tiling) {
        if (auto it = index_.find(key); it != index_.end()) return it->second;
        std::map<std::pair<int, bool>, Surface> surfaces;
        for (auto [mesh, glassy] : {std::pair{solid, false}, std::pair{glass, true}}) {
            if (!mesh) continue;
            // Each triangle goes to the surface of its first corner's material.
            std::map<std::pair<int, bool>, std::map<std::uint32_t, std::int32_t>> remap;
            for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
                const gw::BatchVertex& first = mesh->vertices.at(mesh->indices[t]);
                int layer = first.material[0] < -1.5f ? instanceLayer : static_cast<int>(first.material[0]);
                const bool seeThrough = glassy || tint.a < 0.999f;
                const auto sk = std::pair{layer, seeThrough};
                Surface& s = surfaces[sk];
                s.layer = layer;
                s.glass = seeThrough;
                auto& map = remap[sk];
                std::int32_t corner[3];
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t i = mesh->indices[t + static_cast<std::size_t>(k)];
                    auto [at, fresh] = map.try_emplace(i, static_cast<std::int32_t>(s.positions.size() / 3));
                    corner[k] = at->second;
                    if (!fresh) continue;
                    const gw::BatchVertex& v = mesh->vertices.at(i);
                    s.positions.insert(s.positions.end(), {v.position.x, v.position.y, -v.position.z});
                    s.normals.insert(s.normals.end(), {v.normal.x, v.normal.y, -v.normal.z});
                    const bool paint = v.material[1] > 0.5f;
                    s.colors.insert(s.colors.end(), {v.color[0] * (paint ? tint.r : 1), v.color[1] * (paint ? tint.g : 1),
                                                     v.color[2] * (paint ? tint.b : 1), v.color[3] * tint.a});
                    // As the lit vertex shader does, from the unmirrored vertex.
                    const gw::Vec3 p{v.position.x * scale.x, v.position.y * scale.y, v.position.z * scale.z};
                    const gw::Vec3 an{std::fabs(v.normal.x), std::fabs(v.normal.y), std::fabs(v.normal.z)};
                    float u = p.x, w = p.y;
                    if (an.y >= std::max(an.x, an.z)) {
                        u = p.x;
                        w = p.z;
                    } else if (an.x >= an.z) {
                        u = p.z;
                        w = p.y;
                    }
                    const float tile = std::max(tiling, 0.01f);
                    s.uvs.insert(s.uvs.end(), {u / tile, w / tile});
                }
                // The mirror turns the winding over, which is the peer's: its front faces wind clockwise.
                s.indices.insert(s.indices.end(), {corner[0], corner[1], corner[2]});
            }
        }
        json mesh = {{"key", key}, {"surfaces", json::array()}};
        for (auto& [sk, s] : surfaces) {
            json j = {{"vertices", s.positions.size() / 3}, {"indices", s.indices.size()}, {"layer", s.layer},
                      {"glass", s.glass}, {"offset", static_cast<std::uint64_t>(bin_.tellp())},
                      {"uv", s.layer >= 0}};
            Put(s.positions);
            Put(s.normals);
            Put(s.colors);
            if (s.layer >= 0) Put(s.uvs);
            bin_.write(reinterpret_cast<const char*>(s.indices.data()),
                       static_cast<std::streamsize>(s.indices.size() * sizeof(std::int32_t)));
            triangles_.push_back(static_cast<int>(s.indices.size() / 3));
            mesh["surfaces"].push_back(j);
        }
        meshes.push_back(mesh);
        const int id = static_cast<int>(meshes.size()) - 1;
        index_[key] = id;
        return id;
    }
    json meshes = json::array();

private:
    void Put(const std::vector<float>& v) {
        bin_.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(float)));
    }
    std::ofstream bin_;
    std::map<std::string, int> index_;
    std::vector<int> triangles_;
};

// Column-major world matrix mirrored in z on both sides: M' = S M S with S = diag(1, 1, -1).
json MirroredMatrix(const gw::Mat4& m) {
    const float s[4] = {1, 1, -1, 1};
    json out = json::array();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out.push_back(m.m[c * 4 + r] * s[r] * s[c]);
    return out;
}

int TriangleCount(const gw::BatchMesh* m) { return m ? static_cast<int>(m->indices.size() / 3) : 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path assets = fs::path(GW_SOURCE_DIR) / "assets";
    gw::log::SetConsole(false);
    gw::PlayerState::SetShared(nullptr);
    gw::RenderSettings::Quality() = gw::RenderQuality::High;
    gw::ModelLibrary::SetRoot(assets);
    gw::Engine engine;
    gw::InputSystem input;
    gw::PhysicsWorld physics{engine};
    engine.AddSystem(&input);
    auto loaded = gw::scene_files::LoadScene(assets, "Gameplay");
    if (!loaded) {
        std::fprintf(stderr, "the Gameplay scene was refused\n");
        return 1;
    }
    engine.ActivateScene(std::move(loaded));
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    const gw::Scene& scene = engine.scene();
    const gw::Camera* camera = gw::Camera::Shown(scene);
    if (!camera) {
        std::fprintf(stderr, "the Gameplay scene shows no camera\n");
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    Writer writer(out / "gameplay.bin");
    if (!writer.ok()) {
        std::fprintf(stderr, "cannot write %s\n", (out / "gameplay.bin").c_str());
        return 1;
    }

    const gw::RenderSettings& settings = gw::RenderSettings::Current();
    json doc;
    const gw::Vec3 eye = camera->transform().position();
    doc["camera"] = {{"transform", MirroredMatrix(gw::Mat4::TRS(eye, camera->transform().rotation(), {1, 1, 1}))},
                     {"fov", camera->fieldOfView},
                     {"near", camera->nearClip},
                     {"far", camera->farClip}};
    gw::Vec3 towardsSun = -settings.sunDirection.normalized();
    gw::Color sunColor = settings.sunColor;
    float sunIntensity = settings.sunIntensity;
    if (const gw::Light* light = gw::Light::Shown(scene)) {
        towardsSun = -light->transform().forward();
        sunColor = light->color;
        sunIntensity = light->intensity;
    }
    const gw::Color clear = settings.skyColor ? *settings.skyColor : camera->clearColor;
    doc["sun"] = {{"towards", Mirrored(towardsSun)}, {"color", Rgba(sunColor)}, {"intensity", sunIntensity},
                  {"shadowDistance", 45}, {"shadowMap", 1024}};
    doc["ambient"] = Rgba(settings.ambient);
    doc["sky"] = {{"zenith", Rgba(clear)},
                  {"horizon", Rgba(settings.horizonColor ? *settings.horizonColor : clear)},
                  {"drawn", settings.skyColor.has_value()}};
    doc["fog"] = {{"on", settings.fog}, {"color", Rgba(settings.fogColor)}, {"start", settings.fogStart},
                  {"end", settings.fogEnd}};
    doc["textures"] = gw::kMaterialNames;

    json objects = json::array();
    long long drawnTriangles = 0;
    int shapes = 0, models = 0, lowDetail = 0, surfaces = 0;
    auto add = [&](const gw::Transform& t, int mesh, bool casts, int triangles) {
        objects.push_back({{"mesh", mesh}, {"transform", MirroredMatrix(t.localToWorld())}, {"casts", casts}});
        drawnTriangles += triangles;
    };

    std::vector<gw::BatchMesh> shapeMeshes;
    for (int k = 0; k < 6; ++k) shapeMeshes.push_back(gw::ShapeBatchMesh(gw::MakeMesh(static_cast<gw::MeshKind>(k))));
    for (gw::MeshRenderer* r : scene.FindAll<gw::MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const auto kind = static_cast<std::size_t>(r->mesh);
        if (kind >= shapeMeshes.size()) continue;
        const int layer = gw::MaterialLayer(r->material);
        const gw::Vec3 scale = r->transform().lossyScale();
        const float tiling = std::isfinite(r->tiling) && r->tiling > 0.01f ? r->tiling : 4.0f;
        char key[256];
        std::snprintf(key, sizeof key, "shape %zu %g %g %g %g %g %d %g %g %g %g", kind, r->color.r, r->color.g,
                      r->color.b, r->color.a, tiling, layer, layer >= 0 ? scale.x : 0, layer >= 0 ? scale.y : 0,
                      layer >= 0 ? scale.z : 0, 0.0);
        const bool seeThrough = r->color.a < 0.999f;
        const gw::BatchMesh& m = shapeMeshes[kind];
        const int mesh = writer.Add(key, seeThrough ? nullptr : &m, seeThrough ? &m : nullptr, r->color, layer,
                                    scale, tiling);
        const bool flat = r->mesh == gw::MeshKind::Plane || std::fabs(scale.y) < 0.1f;
        add(r->transform(), mesh, !seeThrough && r->castShadows && !flat, TriangleCount(&m));
        ++shapes;
    }

    const float pixel = 2.0f * std::tan(std::clamp(camera->fieldOfView, 1.0f, 179.0f) * 0.5f * gw::kDeg2Rad) /
                        static_cast<float>(kHeight);
    std::map<const gw::Model*, std::pair<gw::BatchMesh, gw::BatchMesh>> merged;
    auto mergedOf = [&](const gw::Model* model) -> std::pair<gw::BatchMesh, gw::BatchMesh>& {
        auto [it, fresh] = merged.try_emplace(model);
        if (fresh) gw::MergeModel(*model, it->second.first, it->second.second);
        return it->second;
    };
    for (gw::ModelRenderer* r : scene.FindAll<gw::ModelRenderer>()) {
        if (!r->isActiveAndEnabled() || r->model.empty()) continue;
        const gw::Model* full = gw::ModelLibrary::Get(r->model);
        if (!full) continue;
        const gw::Model* low = gw::ModelLibrary::GetLowDetail(r->model);
        // The renderer's rule: where the full model's bounding sphere is smaller on screen than the radius
        // in pixels its low-detail file gives (12 where it says nothing), the low-detail version is drawn.
        const gw::Model* drawn = full;
        if (low) {
            const gw::BatchMesh& fm = mergedOf(full).first;
            gw::Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (const gw::BatchVertex& v : fm.vertices) {
                lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
                hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
            }
            const gw::Vec3 centre = (lo + hi) * 0.5f;
            float radius = 0;
            for (const gw::BatchVertex& v : fm.vertices) radius = std::max(radius, gw::Distance(v.position, centre));
            const gw::Mat4& m = r->transform().localToWorld();
            const gw::Vec3 c = m.MultiplyPoint(centre);
            const gw::Vec3 s = r->transform().lossyScale();
            const float worldRadius = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            const float below = low->drawnBelowPixels > 0 ? low->drawnBelowPixels : 12.0f;
            if (worldRadius < gw::Distance(c, eye) * pixel * below) {
                drawn = low;
                ++lowDetail;
            }
        }
        auto& [solid, glass] = mergedOf(drawn);
        const gw::Vec3 scale = r->transform().lossyScale();
        const float tiling = std::isfinite(r->tiling) && r->tiling > 0.01f ? r->tiling : 2.0f;
        char key[512];
        std::snprintf(key, sizeof key, "model %s %d %g %g %g %g %g %g %g %g", r->model.c_str(), drawn == low ? 1 : 0,
                      r->color.r, r->color.g, r->color.b, r->color.a, tiling, scale.x, scale.y, scale.z);
        const int mesh = writer.Add(key, &solid, &glass, r->color, -1, scale, tiling);
        add(r->transform(), mesh, r->color.a >= 0.999f && r->castShadows, TriangleCount(&solid) + TriangleCount(&glass));
        ++models;
    }

    for (gw::HeightFieldRenderer* r : scene.FindAll<gw::HeightFieldRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const gw::BatchMesh* m = r->Mesh();
        if (!m || m->indices.empty()) continue;
        const float tiling = std::isfinite(r->tiling) && r->tiling > 0.01f ? r->tiling : 3.0f;
        const int mesh = writer.Add("surface " + std::to_string(surfaces), m, nullptr, gw::Color::White(),
                                    gw::MaterialLayer(r->material), r->transform().lossyScale(), tiling);
        add(r->transform(), mesh, r->castShadows, TriangleCount(m));
        ++surfaces;
    }
    doc["meshes"] = writer.meshes;
    doc["objects"] = objects;
    doc["counts"] = {{"objects", objects.size()}, {"shapes", shapes}, {"models", models},
                     {"lowDetailModels", lowDetail}, {"surfaces", surfaces}, {"meshes", writer.meshes.size()},
                     {"triangles", drawnTriangles}};
    std::ofstream(out / "gameplay.json") << doc.dump();
    std::printf("exported %zu objects (%d shapes, %d models of which %d low detail, %d ground surfaces), %lld "
                "triangles, %zu meshes\n",
                objects.size(), shapes, models, lowDetail, surfaces, drawnTriangles, writer.meshes.size());
    engine.RemoveSystem(&input);
    return 0;
}
