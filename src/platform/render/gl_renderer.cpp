#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/height_field_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/model_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/shader_sources.h"
#include "platform/render/textures.h"

namespace gw {

namespace {

// Written in GLSL ES 3.00 and compiled as 330 core on desktop GL: only the first lines differ. ES needs the
// precision of floats in fragment shaders and of the array and shadow samplers in both stages; high
// everywhere keeps both builds drawing the same picture.
constexpr const char* kDesktopPrelude = "#version 330 core\n";
constexpr const char* kEsPrelude =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DArray;\n"
    "precision highp sampler2DShadow;\n";

constexpr int kTextureSize = 256;

bool Compile(GLuint shader, const char* defines, const char* body, std::string& error) {
    const char* sources[3] = {epoxy_is_desktop_gl() ? kDesktopPrelude : kEsPrelude, defines, body};
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader did not compile: ") + log;
    return false;
}

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext && std::strcmp(ext, name) == 0) return true;
    }
    return false;
}

// A linked program of the two shaders (both given the defines), or 0 with the reason in error.
GLuint LinkProgram(const char* vertex, const char* fragment, std::string& error,
                   const std::string& defines = {}) {
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    GLuint program = 0;
    if (Compile(vs, defines.c_str(), vertex, error) && Compile(fs, defines.c_str(), fragment, error)) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            error = std::string("shaders did not link: ") + log;
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Normals transform by the inverse transpose of the upper 3×3; the cofactor matrix is that times the
// determinant, which the shader's normalize removes (the sign is kept so mirrored objects stay right).
bool NormalMatrix(const float* m, float* out) {
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
    float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    float det = a * c00 + b * c01 + c * c02;
    if (!(std::abs(det) > 1e-12f)) return false;
    float s = det < 0 ? -1.0f : 1.0f;
    // Column-major: column j holds the row-j cofactors (the transpose is taken by reading rows).
    out[0] = c00 * s;
    out[1] = c10 * s;
    out[2] = c20 * s;
    out[3] = c01 * s;
    out[4] = c11 * s;
    out[5] = c21 * s;
    out[6] = c02 * s;
    out[7] = c12 * s;
    out[8] = c22 * s;
    return true;
}

Vec3 ToVec3(Color c, float k = 1) {
    return {c.r * k, c.g * k, c.b * k};
}

// What each quality level costs and buys.
struct QualityLevel {
    bool fxaa;             // anti-aliasing pass
    float scale;           // resolution scale of the frame
    bool textures;         // material textures
    int shadowMap;         // shadow map side in texels; 0: none
    int shadowTaps;        // 1, 2 or 4 (see the fragment shader)
    bool groundShadows;    // without a map: casters flattened onto the ground along the sun
    float shadowDistance;  // casters within this of the camera's view cast
};
QualityLevel LevelOf(RenderQuality q) {
    if (q == RenderQuality::Low) return {false, 1.0f, false, 0, 0, true, 40};
    return {true, 0.75f, true, 1024, 1, false, 45};
}

// The six planes of a view-projection (Gribb and Hartmann), normals inwards and unit length.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};
    explicit Frustum(const Mat4& vp) {
        const float* m = vp.m;
        for (int i = 0; i < 3; ++i)
            for (int sign : {-1, 1}) {
                auto& p = planes.at(static_cast<std::size_t>(i * 2 + (sign > 0 ? 1 : 0)));
                for (int c = 0; c < 4; ++c)
                    p.at(static_cast<std::size_t>(c)) =
                        m[c * 4 + 3] + static_cast<float>(sign) * m[c * 4 + i];
                float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (l > 1e-12f)
                    for (float& v : p) v /= l;
            }
    }
    bool Sees(Vec3 c, float r) const {
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

// The world bounding sphere of an instance of a shape whose own sphere is (centre, radius).
std::pair<Vec3, float> WorldSphere(const MeshInstance& inst, Vec3 centre, float radius) {
    const float* m = inst.model;
    Vec3 c{m[0] * centre.x + m[4] * centre.y + m[8] * centre.z + m[12],
           m[1] * centre.x + m[5] * centre.y + m[9] * centre.z + m[13],
           m[2] * centre.x + m[6] * centre.y + m[10] * centre.z + m[14]};
    float sx = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    float sy = m[4] * m[4] + m[5] * m[5] + m[6] * m[6];
    float sz = m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
    return {c, radius * std::sqrt(std::max(sx, std::max(sy, sz)))};
}

}  // namespace

int SkyCorners(const Mat4& inverseViewProjection, Vec3 eye, std::array<Vec2, 6>& out) {
    // How far above the eye the far-plane point under each screen point lies: affine across the screen,
    // so the screen clipped to where it is not negative is a convex polygon with straight edges.
    auto above = [&](Vec2 p) {
        const float* m = inverseViewProjection.m;
        float y = m[1] * p.x + m[5] * p.y + m[9] + m[13];
        float w = m[3] * p.x + m[7] * p.y + m[11] + m[15];
        return (std::fabs(w) > 1e-12f ? y / w : y) - eye.y;
    };
    const Vec2 screen[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = screen[i], b = screen[(i + 1) % 4];
        const float fa = above(a), fb = above(b);
        if (fa >= 0) out.at(static_cast<std::size_t>(n++)) = a;
        if ((fa >= 0) != (fb >= 0)) {
            const float t = fa / (fa - fb);
            out.at(static_cast<std::size_t>(n++)) = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
    }
    return n;
}

bool PlaneDepth(const Mat4& viewProjection, Vec3 eye, Vec3 forward, float planeY, int width, int height,
                Vec3& out) {
    if (!(eye.y > planeY + 0.01f)) return false;
    // Three points of the plane ahead of the camera, in window coordinates; depth is affine across the
    // window for a plane, so they fix it everywhere.
    Vec3 ahead{forward.x, 0, forward.z};
    ahead = ahead.length() > 1e-3f ? ahead.normalized() : Vec3{0, 0, 1};
    const Vec3 side{ahead.z, 0, -ahead.x};
    const Vec3 base{eye.x, planeY, eye.z};
    const Vec3 world[3] = {base + ahead * 10, base + ahead * 30, base + ahead * 10 + side * 10};
    double m[3][4];
    for (int i = 0; i < 3; ++i) {
        const float* v = viewProjection.m;
        const Vec3 p = world[i];
        const double x = v[0] * p.x + v[4] * p.y + v[8] * p.z + v[12];
        const double y = v[1] * p.x + v[5] * p.y + v[9] * p.z + v[13];
        const double z = v[2] * p.x + v[6] * p.y + v[10] * p.z + v[14];
        const double w = v[3] * p.x + v[7] * p.y + v[11] * p.z + v[15];
        if (!(w > 1e-6)) return false;
        m[i][0] = (x / w * 0.5 + 0.5) * width;
        m[i][1] = (y / w * 0.5 + 0.5) * height;
        m[i][2] = 1;
        m[i][3] = z / w * 0.5 + 0.5;
    }
    // Solve [sx sy 1] . (a, b, c) = depth for the three points (Cramer's rule).
    auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
    if (std::fabs(d) < 1e-9) return false;
    const double a =
        det3(m[0][3], m[0][1], m[0][2], m[1][3], m[1][1], m[1][2], m[2][3], m[2][1], m[2][2]) / d;
    const double b =
        det3(m[0][0], m[0][3], m[0][2], m[1][0], m[1][3], m[1][2], m[2][0], m[2][3], m[2][2]) / d;
    const double c =
        det3(m[0][0], m[0][1], m[0][3], m[1][0], m[1][1], m[1][3], m[2][0], m[2][1], m[2][3]) / d;
    out = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
    return true;
}

int MaterialLayer(const std::string& name) {
    for (std::size_t i = 0; i < kMaterialNames.size(); ++i)
        if (name == kMaterialNames.at(i)) return static_cast<int>(i);
    return -1;
}

void DrawList3D::Clear() {
    for (auto& l : opaque) l.clear();
    for (auto& l : transparent) l.clear();
    for (auto& l : casters) l.clear();
    for (auto& m : models) {
        m.opaque.clear();
        m.transparent.clear();
        m.casters.clear();
        m.opaqueOwners.clear();
        m.transparentOwners.clear();
    }
    surfaces.clear();
    lights.clear();
}

int DrawList3D::count() const {
    std::size_t n = 0;
    for (auto& l : opaque) n += l.size();
    for (auto& l : transparent) n += l.size();
    for (auto& m : models) n += m.opaque.size() + m.transparent.size();
    n += surfaces.size();
    return static_cast<int>(n);
}

namespace {
// What a mesh and a model instance share: placement, normals, colour, texture layer and tiling (an unset
// or broken tiling takes the kind's default). False where the transform has no inverse (a zero scale).
bool FillInstance(const Transform& t, const Color& color, float layer, float tiling, float defaultTiling,
                  MeshInstance& inst) {
    const Mat4& m = t.localToWorld();
    for (int k = 0; k < 16; ++k) inst.model[k] = m.m[k];
    if (!NormalMatrix(m.m, inst.normal)) return false;
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = color.a;
    inst.material[0] = layer;
    inst.material[1] = std::isfinite(tiling) && tiling > 0.01f ? tiling : defaultTiling;
    return true;
}
}  // namespace

namespace {
// A light reaches at most this far, in metres: further would only cost (and is no lamp).
constexpr float kMaxLightRange = 200;
// A light read from a bad file (a value that is not a number or endless) is left out rather than drawn as
// black or white pixels.
bool Usable(const LightInstance& l) {
    const float values[] = {l.position.x, l.position.y, l.position.z, l.direction.x, l.direction.y, l.direction.z,
                            l.color.x,    l.color.y,    l.color.z,    l.cosOuter,    l.cosInner,    l.range};
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}
}  // namespace

void CollectMeshes(const Scene& scene, DrawList3D& out) {
    out.Clear();
    for (MeshRenderer* r : scene.FindAll<MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        MeshInstance inst;
        const float layer = static_cast<float>(MaterialLayer(r->material));
        if (!FillInstance(r->transform(), r->color, layer, r->tiling, 4.0f, inst)) continue;
        const auto kind = static_cast<std::size_t>(r->mesh);
        if (kind >= out.opaque.size()) continue;  // a value outside the enum read from a bad file
        const bool seeThrough = r->color.a < 0.999f;
        (seeThrough ? out.transparent : out.opaque).at(kind).push_back(inst);
        // Flat things (ground, road, markings) cast nothing anything stands under; leaving them out keeps
        // the shadow pass from filling the whole map.
        const bool flat = r->mesh == MeshKind::Plane || std::fabs(r->transform().lossyScale().y) < 0.1f;
        if (!seeThrough && r->castShadows && !flat) out.casters.at(kind).push_back(inst);
    }
    for (ModelRenderer* r : scene.FindAll<ModelRenderer>()) {
        if (!r->isActiveAndEnabled() || r->model.empty()) continue;
        const Model* model = ModelLibrary::Get(r->model);
        if (!model) continue;
        MeshInstance inst;
        if (!FillInstance(r->transform(), r->color, -1, r->tiling, 2.0f, inst)) continue;
        auto [it, added] = out.modelIndex.try_emplace(model, out.models.size());
        if (added) out.models.push_back({model, ModelLibrary::GetLowDetail(r->model), {}, {}, {}, {}, {}});
        ModelInstances& lists = out.models.at(it->second);
        const bool seeThrough = r->color.a < 0.999f;
        (seeThrough ? lists.transparent : lists.opaque).push_back(inst);
        (seeThrough ? lists.transparentOwners : lists.opaqueOwners).push_back(r);
        if (!seeThrough && r->castShadows) lists.casters.push_back(inst);
    }
    for (HeightFieldRenderer* r : scene.FindAll<HeightFieldRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const BatchMesh* mesh = r->Mesh();
        if (!mesh || mesh->indices.empty()) continue;
        MeshInstance inst;
        const float layer = static_cast<float>(MaterialLayer(r->material));
        if (!FillInstance(r->transform(), Color::White(), layer, r->tiling, 3.0f, inst)) continue;
        out.surfaces.push_back({mesh, r, r->meshSerial(), {inst}, r->castShadows});
    }
    for (SpotLight* l : scene.FindAll<SpotLight>()) {
        if (!l->isActiveAndEnabled()) continue;
        if (!(l->range > 0) || !(l->intensity > 0)) continue;
        float half = std::clamp(l->angle, 1.0f, 170.0f) * 0.5f * kDeg2Rad;
        LightInstance s;
        s.position = l->transform().position();
        s.direction =
            (l->transform().rotation() * (Quat::Euler({l->tilt, 0, 0}) * Vec3::Forward())).normalized();
        s.color = ToVec3(l->color, l->intensity);
        s.cosOuter = std::cos(half);
        s.cosInner = std::cos(half * 0.6f);
        s.range = std::min(l->range, kMaxLightRange);
        if (Usable(s)) out.lights.push_back(s);
    }
    // A point light is a cone open all round.
    for (PointLight* l : scene.FindAll<PointLight>()) {
        if (!l->isActiveAndEnabled()) continue;
        if (!(l->range > 0) || !(l->intensity > 0)) continue;
        const LightInstance s{l->transform().position(), Vec3::Forward(), ToVec3(l->color, l->intensity), -3, -2,
                              std::min(l->range, kMaxLightRange)};
        if (Usable(s)) out.lights.push_back(s);
    }
}

BatchMesh ShapeBatchMesh(const MeshData& mesh) {
    BatchMesh out;
    out.vertices.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices)
        out.vertices.push_back({v.position, v.normal, {1, 1, 1, 1}, {-2, 1}});
    out.indices = mesh.indices;
    return out;
}

void MergeModel(const Model& model, BatchMesh& solid, BatchMesh& glass) {
    solid = {};
    glass = {};
    for (const ModelNode& node : model.nodes) {
        if (node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= model.meshes.size()) continue;
        float normal[9];
        if (!NormalMatrix(node.world.m, normal)) continue;
        const float* w = node.world.m;
        const bool mirrored = w[0] * (w[5] * w[10] - w[9] * w[6]) - w[4] * (w[1] * w[10] - w[9] * w[2]) +
                                  w[8] * (w[1] * w[6] - w[5] * w[2]) <
                              0;
        for (const ModelPart& part : model.meshes.at(static_cast<std::size_t>(node.mesh))) {
            BatchMesh& into = part.color.a < 0.999f ? glass : solid;
            const auto base = static_cast<std::uint32_t>(into.vertices.size());
            const float paint = part.material == "paint" ? 1.0f : 0.0f;
            const auto layer = static_cast<float>(MaterialLayer(part.material));
            for (const MeshVertex& v : part.mesh.vertices) {
                const Vec3 n = v.normal;
                const Vec3 wn = Vec3{normal[0] * n.x + normal[3] * n.y + normal[6] * n.z,
                                     normal[1] * n.x + normal[4] * n.y + normal[7] * n.z,
                                     normal[2] * n.x + normal[5] * n.y + normal[8] * n.z}
                                    .normalized();
                into.vertices.push_back({node.world.MultiplyPoint(v.position),
                                         wn,
                                         {part.color.r, part.color.g, part.color.b, part.color.a},
                                         {layer, paint}});
            }
            // A mirrored node turns its triangles' winding over; wind them back so outward faces stay front.
            const std::size_t first = into.indices.size();
            for (std::uint32_t i : part.mesh.indices)
                if (i < part.mesh.vertices.size()) into.indices.push_back(base + i);
            if (mirrored)
                for (std::size_t k = first; k + 2 < into.indices.size(); k += 3)
                    std::swap(into.indices[k + 1], into.indices[k + 2]);
        }
    }
    // A bad index above drops one corner; keep whole triangles only.
    for (BatchMesh* m : {&solid, &glass}) m->indices.resize(m->indices.size() / 3 * 3);
}

Mat4 FitShadowToView(Vec3 eye, Vec3 forward, float fovYDeg, float aspect, float nearClip,
                     float shadowDistance, Vec3 towardsSun, int mapSize) {
    // A sphere around the view's slice up to shadowDistance: its size does not change as the camera turns.
    float t = std::tan(std::clamp(fovYDeg, 1.0f, 170.0f) * 0.5f * kDeg2Rad);
    float k2 = t * t * (1 + aspect * aspect);
    float n = std::max(nearClip, 0.01f), d = std::max(shadowDistance, n + 1);
    float centreAt = std::min(d, (1 + k2) * (d + n) * 0.5f);
    float radius = std::sqrt((d - centreAt) * (d - centreAt) + d * d * k2);
    Vec3 centre = eye + forward.normalized() * centreAt;
    Vec3 sun = towardsSun.normalized();
    Vec3 up = std::fabs(sun.y) > 0.99f ? Vec3{0, 0, 1} : Vec3::Up();
    // Room behind the view for tall casters (buildings, a raised boom) between the sun and the ground.
    const float behind = 60;
    Mat4 view = Mat4::LookAt(centre + sun * (radius + behind), centre, up);
    Mat4 proj = Mat4::Ortho(-radius, radius, -radius, radius, 0.1f, 2 * radius + behind);
    Mat4 vp = proj * view;
    // Snap the world origin to a whole texel.
    float half = static_cast<float>(mapSize) * 0.5f;
    float ox = vp.m[12] * half, oy = vp.m[13] * half;
    vp.m[12] += (std::round(ox) - ox) / half;
    vp.m[13] += (std::round(oy) - oy) / half;
    return vp;
}

GlRenderer::~GlRenderer() {
    Shutdown();
}

bool GlRenderer::InitPrograms(std::string& error) {
    for (int q = 0; q < 2; ++q) {
        const QualityLevel level = LevelOf(q == 0 ? RenderQuality::Low : RenderQuality::High);
        for (int lights = 0; lights < 2; ++lights) {
            std::string defines =
                "#define SHADOW_TAPS " + std::to_string(level.shadowMap > 0 ? level.shadowTaps : 0) + "\n";
            if (level.textures && !std::getenv("GW_NOTEX")) defines += "#define TEXTURES\n";
            if (std::getenv("GW_NOTAP")) defines = "#define SHADOW_TAPS 0\n" + std::string(level.textures && !std::getenv("GW_NOTEX") ? "#define TEXTURES\n" : "");
            if (lights) defines += "#define LIGHTS\n#define MAX_LIGHTS " + std::to_string(kMaxLights) + "\n";
            MainProgram& p = programs_.at(static_cast<std::size_t>(q)).at(static_cast<std::size_t>(lights));
            p.id = LinkProgram(shaders::kLitVert, shaders::kLitFrag, error, defines);
            if (!p.id) return false;
            auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
            p.uViewProjection = at("uViewProjection");
            p.uSunDirection = at("uSunDirection");
            p.uSunColor = at("uSunColor");
            p.uAmbient = at("uAmbient");
            p.uCameraPosition = at("uCameraPosition");
            p.uFog = at("uFog");
            p.uFogColor = at("uFogColor");
            p.uLightViewProjection = at("uLightViewProjection");
            p.uShadowTexel = at("uShadowTexel");
            p.uShadowBias = at("uShadowBias");
            p.uLightGrid = at("uLightGrid");
            // The lights' block reads the one uniform buffer, at binding 0.
            const GLuint block = glGetUniformBlockIndex(p.id, "LightBlock");
            if (block != GL_INVALID_INDEX) glUniformBlockBinding(p.id, block, 0);
            p.uGrid = at("uGrid");
            p.uAlbedo = at("uAlbedo");
            p.uShadowMap = at("uShadowMap");
            p.uEdgeAlpha = at("uEdgeAlpha");
        }
    }
    depthProgram_ = LinkProgram(shaders::kDepthVert, shaders::kDepthFrag, error);
    if (depthProgram_)
        groundShadowProgram_ = LinkProgram(shaders::kGroundShadowVert, shaders::kGroundShadowFrag, error);
    if (groundShadowProgram_) skyProgram_ = LinkProgram(shaders::kSkyVert, shaders::kSkyFrag, error);
    // Gathering one channel of four texels at once needs two extensions (core from GL 4.0).
    const std::string gather = HasExtension("GL_ARB_texture_gather") && HasExtension("GL_ARB_gpu_shader5")
                                   ? "#extension GL_ARB_texture_gather : require\n"
                                     "#extension GL_ARB_gpu_shader5 : require\n#define GATHER\n"
                                   : "";
    if (skyProgram_) fxaaProgram_ = LinkProgram(shaders::kFullScreenVert, shaders::kFxaaFrag, error, gather);
    if (!fxaaProgram_) return false;
    uDepthViewProjection_ = glGetUniformLocation(depthProgram_, "uViewProjection");
    uGroundViewProjection_ = glGetUniformLocation(groundShadowProgram_, "uViewProjection");
    uGroundSun_ = glGetUniformLocation(groundShadowProgram_, "uSunDirection");
    uGroundHeight_ = glGetUniformLocation(groundShadowProgram_, "uGround");
    uGroundShade_ = glGetUniformLocation(groundShadowProgram_, "uShade");
    uGroundDepth_ = glGetUniformLocation(groundShadowProgram_, "uPlaneDepth");
    auto sky = [&](const char* name) { return glGetUniformLocation(skyProgram_, name); };
    uSkyInverse_ = sky("uInverseViewProjection");
    uSkyCamera_ = sky("uCameraPosition");
    uSkyZenith_ = sky("uZenith");
    uSkyHorizon_ = sky("uHorizon");
    uSkySun_ = sky("uSunDirection");
    uSkySunColor_ = sky("uSunColor");
    uSkyEdgeAlpha_ = sky("uEdgeAlpha");
    uSkyCorners_ = sky("uCorners[0]");
    uFxaaFrame_ = glGetUniformLocation(fxaaProgram_, "uFrame");
    uFxaaTexel_ = glGetUniformLocation(fxaaProgram_, "uTexel");
    uFxaaOutput_ = glGetUniformLocation(fxaaProgram_, "uOutput");
    uFxaaLast_ = glGetUniformLocation(fxaaProgram_, "uLast");
    return true;
}

bool GlRenderer::Init(std::string&, const std::filesystem::path& textureFolder) {
    glGenBuffers(1, &instanceBuffer_);
    for (std::size_t k = 0; k < shapes_.size(); ++k) {
        UploadShape(shapes_.at(k), ShapeBatchMesh(MakeMesh(static_cast<MeshKind>(k))));
        shapes_.at(k).closed = static_cast<MeshKind>(k) != MeshKind::Plane;
    }
    glGenVertexArrays(1, &emptyVao_);
    // Read texel by texel: integer textures take no filtering.
    glGenTextures(1, &lightGridTexture_);
    glBindTexture(GL_TEXTURE_2D, lightGridTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenBuffers(1, &lightBuffer_);
    textureFolder_ = textureFolder;
    texturesLoaded_ = false;
    programsTried_ = programsBuilt_ = false;
    ready_ = true;
    return true;
}

bool GlRenderer::PrepareSceneFrame() {
    if (!programsTried_) {
        programsTried_ = true;
        std::string why;
        programsBuilt_ = InitPrograms(why);
        if (!programsBuilt_) log::Error("Renderer: {}; the scene is not drawn, only the UI", why);
    }
    if (!texturesLoaded_) {
        LoadTextures(textureFolder_);
        texturesLoaded_ = true;
    }
    return programsBuilt_;
}

bool GlRenderer::PrepareAheadPiece() {
    if (!ready_) return false;
    if (!programsTried_) {
        programsTried_ = true;
        std::string why;
        programsBuilt_ = InitPrograms(why);
        if (!programsBuilt_) log::Error("Renderer: {}; the scene is not drawn, only the UI", why);
        return true;
    }
    if (!texturesLoaded_) {
        LoadTextures(textureFolder_);
        texturesLoaded_ = true;
        return true;
    }
    return false;
}

void GlRenderer::UploadAhead(const Model* model) {
    if (!ready_ || !model) return;
    DropStaleModels();
    ShapesOf(model);
}

void GlRenderer::DropStaleModels() {
    // Models read again (the asset folder changed) are new models: the old uploads and lists go.
    if (ModelLibrary::Generation() == modelGeneration_) return;
    DropModels();
    modelGeneration_ = ModelLibrary::Generation();
}

void GlRenderer::DropModels() {
    for (auto& [model, shapes] : modelShapes_) {
        DropShape(shapes.solid);
        DropShape(shapes.glass);
    }
    modelShapes_.clear();
    list_.models.clear();
    list_.modelIndex.clear();
}

void GlRenderer::UploadShape(Shape& s, const BatchMesh& mesh) {
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    glGenBuffers(1, &s.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(BatchVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, material)));
    glGenBuffers(1, &s.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    s.indexCount = static_cast<int>(mesh.indices.size());
    // The per-instance attributes read this frame's instance buffer; each draw points them at its run.
    for (GLuint a = 2; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // Bounding sphere around the box of the vertices.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const BatchVertex& v : mesh.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    s.centre = mesh.vertices.empty() ? Vec3{} : (lo + hi) * 0.5f;
    s.radius = 0;
    for (const BatchVertex& v : mesh.vertices) s.radius = std::max(s.radius, Distance(v.position, s.centre));
}

GlRenderer::ModelShapes& GlRenderer::ShapesOf(const Model* model) {
    auto [it, added] = modelShapes_.try_emplace(model);
    if (added) {
        BatchMesh solid, glass;
        MergeModel(*model, solid, glass);
        UploadShape(it->second.solid, solid);
        UploadShape(it->second.glass, glass);
        it->second.glass.closed = false;
    }
    return it->second;
}

std::vector<std::uint8_t> HalveLayers(const std::vector<std::uint8_t>& pixels, std::size_t size, std::size_t layers) {
    const std::size_t h = size / 2;
    std::vector<std::uint8_t> next(h * h * 4 * layers);
    for (std::size_t l = 0; l < layers; ++l)
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < h; ++x)
                for (std::size_t c = 0; c < 4; ++c) {
                    auto at = [&](std::size_t sx, std::size_t sy) {
                        return static_cast<unsigned>(pixels[((l * size + sy) * size + sx) * 4 + c]);
                    };
                    const unsigned sum =
                        at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    next[((l * h + y) * h + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
    return next;
}

void GlRenderer::LoadTextures(const std::filesystem::path& folder) {
    const auto layers = static_cast<GLsizei>(kMaterialNames.size());
    const std::size_t layerBytes = std::size_t{kTextureSize} * kTextureSize * 4;
    // A missing texture leaves its layer mid grey: the material then draws as its plain colour.
    std::vector<std::uint8_t> pixels(layerBytes * kMaterialNames.size(), 128);
    for (std::size_t i = 0; i < kMaterialNames.size(); ++i) {
        if (folder.empty()) break;
        const std::filesystem::path file = folder / (std::string(kMaterialNames.at(i)) + ".png");
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::string why = in ? "" : "cannot be read";
        std::optional<DecodedImage> img;
        if (why.empty()) img = DecodeImage(bytes, why);
        if (img && (img->width != kTextureSize || img->height != kTextureSize)) {
            why = "is " + std::to_string(img->width) + "x" + std::to_string(img->height) + ", not " +
                  std::to_string(kTextureSize) + "x" + std::to_string(kTextureSize);
            img.reset();
        }
        if (!img) {
            log::Error("Material texture {}: {}; drawn in its plain colour", file.string(), why);
            continue;
        }
        std::copy(img->rgba.begin(), img->rgba.end(),
                  pixels.begin() + static_cast<std::ptrdiff_t>(layerBytes * i));
    }
    glGenTextures(1, &albedo_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, albedo_);
    // The mip chain is made here, each level the mean of 2x2 texels of the one above, as glGenerateMipmap
    // would make it: on a software rasteriser that call took longer than the rest of the renderer's start.
    for (int level = 0, size = kTextureSize;; ++level, size /= 2) {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        if (size == 1) break;
        pixels = HalveLayers(pixels, static_cast<std::size_t>(size), kMaterialNames.size());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

bool GlRenderer::PrepareShadowMap(int size) {
    if (shadowMap_ && shadowSize_ == size) return true;
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // 16 bits are plenty for the sun's short box and halve what clearing and filling the map costs.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    shadowSize_ = ok ? size : 0;
    if (!ok) {
        glDeleteTextures(1, &shadowMap_);
        shadowMap_ = 0;
    }
    return ok;
}

bool GlRenderer::PrepareTarget(int width, int height) {
    Target& t = target_;
    if (t.fbo && t.width == width && t.height == height) return t.ok;
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
    t.width = width;
    t.height = height;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    t.ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return t.ok;
}

void GlRenderer::DropShape(Shape& s) {
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    GLuint buffers[2] = {s.vertexBuffer, s.indexBuffer};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    s = Shape{};
}

void GlRenderer::Shutdown() {
    for (Shape& s : shapes_) DropShape(s);
    DropModels();
    for (auto& [owner, surface] : surfaceShapes_) DropShape(surface.shape);
    surfaceShapes_.clear();
    for (auto& row : programs_)
        for (MainProgram& p : row) {
            if (p.id) glDeleteProgram(p.id);
            p = MainProgram{};
        }
    for (unsigned* p : {&depthProgram_, &groundShadowProgram_, &skyProgram_, &fxaaProgram_}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (albedo_) glDeleteTextures(1, &albedo_);
    if (lightGridTexture_) glDeleteTextures(1, &lightGridTexture_);
    if (lightBuffer_) glDeleteBuffers(1, &lightBuffer_);
    lightGridTexture_ = lightBuffer_ = 0;
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (target_.fbo) glDeleteFramebuffers(1, &target_.fbo);
    if (target_.color) glDeleteTextures(1, &target_.color);
    if (target_.depth) glDeleteRenderbuffers(1, &target_.depth);
    emptyVao_ = instanceBuffer_ = albedo_ = shadowMap_ = shadowFbo_ = 0;
    texturesLoaded_ = false;
    programsTried_ = programsBuilt_ = false;
    shadowSize_ = 0;
    target_ = Target{};
    ready_ = false;
}

void GlRenderer::DrawBatches(const std::vector<Batch>& batches) {
    const GLsizei stride = sizeof(MeshInstance);
    int faces = 0;
    for (const Batch& b : batches) {
        if (b.faces != faces) {
            if (b.faces == 0)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // The camera's view flips z (the world is left-handed), so outward faces wind clockwise on
            // screen.
            glFrontFace(b.faces < 0 ? GL_CCW : GL_CW);
            faces = b.faces;
        }
        glBindVertexArray(b.shape->vao);
        const std::size_t base = b.first * sizeof(MeshInstance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(
                2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(
                6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
        glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, material)));
        glDrawElementsInstanced(GL_TRIANGLES, b.shape->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// What every pass of one frame reads: the camera, the sun, the quality's choices and where the frame goes.
struct GlRenderer::Frame {
    const RenderSettings* settings = nullptr;
    QualityLevel level{};
    RenderQuality quality = RenderQuality::High;
    const Camera* camera = nullptr;
    GLint output = 0;  // the framebuffer bound when Draw was called
    int width = 0, height = 0;
    Color clear, horizon;
    Mat4 viewProjection, lightViewProjection;
    Vec3 towardsSun, sunColor, ambient, eye, forward;
    bool shadows = false, groundShadows = false;
    bool lights = false;  // some spot or point light reaches what is in view
    // The frame's own size, and whether it is drawn into the internal target (else straight out).
    int fw = 0, fh = 0;
    bool internal = false;
    float edgeAlpha = 0;  // 1: the frame's alpha carries edge luma for anti-aliasing
};

void GlRenderer::Draw(const Scene& scene, int width, int height) {
    Frame f;
    f.settings = &RenderSettings::Current();
    const RenderSettings& settings = *f.settings;
    f.quality = RenderSettings::Quality();
    f.level = LevelOf(f.quality);
    if (std::getenv("GW_NOFXAA")) f.level.fxaa = false;
    if (std::getenv("GW_NOSHADOW")) f.level.shadowMap = 0;
    if (std::getenv("GW_FULL")) f.level.scale = 1.0f;
    const Camera* camera = Camera::Shown(scene);
    f.camera = camera;
    f.width = width;
    f.height = height;
    f.clear = settings.skyColor ? *settings.skyColor : (camera ? camera->clearColor : Camera{}.clearColor);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &f.output);
    glViewport(0, 0, width, height);
    glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    if (!ready_ || !camera || width <= 0 || height <= 0 || !PrepareSceneFrame()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    DropStaleModels();
    CollectMeshes(scene, list_);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    f.viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    f.towardsSun = -settings.sunDirection.normalized();
    f.sunColor = ToVec3(settings.sunColor, settings.sunIntensity);
    if (Light* light = Light::Shown(scene)) {
        f.towardsSun = -light->transform().forward();
        f.sunColor = ToVec3(light->color, light->intensity);
    }
    f.ambient = ToVec3(settings.ambient);
    f.eye = camera->transform().position();
    f.forward = camera->transform().forward();
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);

    const QualityLevel& level = f.level;
    const Vec3 sun = f.sunColor;
    const bool sunLights = sun.x + sun.y + sun.z > 0.05f && !camera->orthographic;
    f.shadows = level.shadowMap > 0 && sunLights && PrepareShadowMap(level.shadowMap);
    // Ground shadows need the sun well above the horizon (they stretch without end as it sets).
    f.groundShadows = level.groundShadows && sunLights && f.towardsSun.y > 0.1f;
    // Without a map this frame, every point lands beyond the box's far side, where nothing is shadowed.
    for (float& v : f.lightViewProjection.m) v = 0;
    f.lightViewProjection.m[14] = 4;
    f.lightViewProjection.m[15] = 1;
    if (f.shadows || f.groundShadows)
        f.lightViewProjection = FitShadowToView(f.eye, f.forward, camera->fieldOfView, aspect, camera->nearClip,
                                                level.shadowDistance, f.towardsSun, std::max(level.shadowMap, 1024));

    static const bool prof = std::getenv("GW_PROF") != nullptr;
    static double acc[8] = {};
    static int n = 0;
    auto t0 = std::chrono::steady_clock::now();
    auto lap = [&](int i) {
        if (!prof) return;
        glFinish();
        auto t = std::chrono::steady_clock::now();
        acc[i] += std::chrono::duration<double, std::milli>(t - t0).count();
        t0 = t;
    };
    lap(7);
    PackInstances(f);
    f.lights = PrepareLights(f);
    lap(0);
    if (f.shadows) ShadowPass(f);
    lap(1);
    BeginSceneTarget(f);
    lap(2);
    if (!std::getenv("GW_NOSKY")) SkyPass(f);
    lap(3);
    ScenePass(f);
    lap(4);
    PostPass(f);
    lap(5);
    if (prof && n == 0) {
        for (auto* v : {&casterBatches_, &solidBatches_, &flatBatches_, &transparentBatches_}) {
            long long inst = 0, tris = 0;
            for (const Batch& b : *v) { inst += b.count; tris += (long long)b.count * b.shape->indexCount / 3; }
            std::fprintf(stderr, "batches %zu instances %lld triangles %lld\n", v->size(), inst, tris);
        }
    }
    if (prof && ++n % 200 == 0) {
        std::fprintf(stderr, "pre %.2f pack %.2f shadow %.2f clear %.2f sky %.2f scene %.2f post %.2f\n", acc[7] / n, acc[0] / n, acc[1] / n, acc[2] / n, acc[3] / n, acc[4] / n, acc[5] / n);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(f.output));
    glViewport(0, 0, width, height);
}

void GlRenderer::PackInstances(const Frame& f) {
    const RenderSettings& settings = *f.settings;
    const Camera* camera = f.camera;
    const Vec3 eye = f.eye;
    const bool casts = f.shadows || f.groundShadows;
    // What each pass draws: only instances inside its view (and, under fog, nearer than where the fog is
    // total), packed into one buffer uploaded once. Solid things go front to back so hidden pixels are
    // rejected before shading; flat ground layers last, the highest first, since they cover most of the
    // screen and lie under everything else.
    frameInstances_.clear();
    casterBatches_.clear();
    solidBatches_.clear();
    flatBatches_.clear();
    transparentBatches_.clear();
    const Frustum view(f.viewProjection), sunBox(f.lightViewProjection);
    const float fogEnd = settings.fog ? settings.fogEnd : 1e30f;
    // Things smaller than about a pixel on screen are left out: each would still cost its triangles.
    const float pixel = camera->orthographic
                            ? 0.0f
                            : 2.0f *
                                  std::tan(std::clamp(camera->fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad) /
                                  static_cast<float>(f.height);
    // A model's low-detail file says below what radius on screen (the full model's bounding sphere, in
    // pixels) it looks like the model; one that says nothing is drawn below this.
    constexpr float kLowDetailPixels = 12;
    // An instance drawn in low detail goes back to full only once it is this much larger, so one that
    // hovers at the size (a machine rocking on its springs) does not flicker between the two.
    constexpr float kBackToFull = 1.25f;
    enum class Kind { Caster, Solid, Transparent };
    // Groups of a pass, drawn in this order: solid, mirrored (wound the other way), flat ones likewise.
    enum Group { kSolid, kMirrored, kFlat, kFlatMirrored };
    // pick, when given, says which instances of the list this call packs: those whose entry is want.
    auto pack = [&](Shape& shape, const std::vector<MeshInstance>& list, Kind kind, bool alwaysFlat,
                    const std::vector<char>* pick = nullptr, char want = 0) {
        if (list.empty() || shape.indexCount == 0) return;
        sortKeys_.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const MeshInstance& inst = list[i];
            if (pick && (*pick)[i] != want) continue;
            auto [c, r] = WorldSphere(inst, shape.centre, shape.radius);
            const auto index = static_cast<std::uint32_t>(i);
            if (kind == Kind::Caster) {
                if (sunBox.Sees(c, r)) sortKeys_.emplace_back(kSolid, 0.0f, index);
                continue;
            }
            const float d = Distance(c, eye);
            if (!view.Sees(c, r) || d - r > fogEnd || r < d * pixel * 0.5f) continue;
            // See-through: farthest first. Solid: nearest first. Flat: the highest first.
            if (kind == Kind::Transparent) {
                sortKeys_.emplace_back(kSolid, -d, index);
                continue;
            }
            const float* m = inst.model;
            const bool flat = alwaysFlat || m[4] * m[4] + m[5] * m[5] + m[6] * m[6] < 0.01f;
            const float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                              m[8] * (m[1] * m[6] - m[5] * m[2]);
            const int group = (flat ? kFlat : kSolid) + (det < 0 ? 1 : 0);
            sortKeys_.emplace_back(group, flat ? -c.y : d, index);
        }
        if (sortKeys_.empty()) return;
        if (kind != Kind::Caster) std::sort(sortKeys_.begin(), sortKeys_.end());
        std::size_t from = 0;
        while (from < sortKeys_.size()) {
            const int group = std::get<0>(sortKeys_[from]);
            std::size_t to = from;
            while (to < sortKeys_.size() && std::get<0>(sortKeys_[to]) == group) ++to;
            Batch b{&shape, frameInstances_.size(), to - from, std::get<1>(sortKeys_[from]), 0};
            for (std::size_t k = from; k < to; ++k)
                frameInstances_.push_back(list[std::get<2>(sortKeys_[k])]);
            // Faces turned away from the camera are hidden behind the object's own front: skip them (a
            // mirrored instance's front faces are wound the other way).
            if (kind == Kind::Solid && shape.closed)
                b.faces = group == kMirrored || group == kFlatMirrored ? -1 : 1;
            if (kind == Kind::Caster)
                casterBatches_.push_back(b);
            else if (kind == Kind::Transparent)
                transparentBatches_.push_back(b);
            else
                (group >= kFlat ? flatBatches_ : solidBatches_).push_back(b);
            from = to;
        }
    };
    for (std::size_t k = 0; k < shapes_.size(); ++k) {
        const bool plane = static_cast<MeshKind>(k) == MeshKind::Plane;
        if (casts) pack(shapes_.at(k), list_.casters.at(k), Kind::Caster, false);
        pack(shapes_.at(k), list_.opaque.at(k), Kind::Solid, plane);
        pack(shapes_.at(k), list_.transparent.at(k), Kind::Transparent, false);
    }
    ++detailFrame_;
    // Each instance's detail, judged once by the full model's sphere so it is in exactly one of the two.
    auto chooseDetail = [&](const Shape& full, float below, const std::vector<MeshInstance>& list,
                            const std::vector<const void*>& owners, std::vector<char>& out) {
        out.assign(list.size(), 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto [c, r] = WorldSphere(list[i], full.centre, full.radius);
            const void* owner = i < owners.size() ? owners[i] : nullptr;
            auto it = owner ? lowDetailShown_.find(owner) : lowDetailShown_.end();
            const bool wasLow = it != lowDetailShown_.end() && it->second + 1 == detailFrame_;
            if (r >= Distance(c, eye) * pixel * below * (wasLow ? kBackToFull : 1.0f)) continue;
            out[i] = 1;
            if (owner) lowDetailShown_[owner] = detailFrame_;
        }
    };
    for (const ModelInstances& m : list_.models) {
        if (m.opaque.empty() && m.transparent.empty()) continue;
        ModelShapes& shapes = ShapesOf(m.model);
        ModelShapes* low = m.lowDetail ? &ShapesOf(m.lowDetail) : nullptr;
        // Shadows are soft and a few texels across a part: the low-detail outline casts the same one.
        if (casts) pack(low ? low->solid : shapes.solid, m.casters, Kind::Caster, false);
        if (!low) {
            pack(shapes.solid, m.opaque, Kind::Solid, false);
            pack(shapes.glass, m.opaque, Kind::Transparent, false);
            pack(shapes.solid, m.transparent, Kind::Transparent, false);
            pack(shapes.glass, m.transparent, Kind::Transparent, false);
            continue;
        }
        const float below = m.lowDetail->drawnBelowPixels > 0 ? m.lowDetail->drawnBelowPixels : kLowDetailPixels;
        chooseDetail(shapes.solid, below, m.opaque, m.opaqueOwners, lowOpaque_);
        chooseDetail(shapes.solid, below, m.transparent, m.transparentOwners, lowTransparent_);
        for (auto [set, want] : {std::pair{&shapes, char{0}}, std::pair{low, char{1}}}) {
            pack(set->solid, m.opaque, Kind::Solid, false, &lowOpaque_, want);
            pack(set->glass, m.opaque, Kind::Transparent, false, &lowOpaque_, want);
            pack(set->solid, m.transparent, Kind::Transparent, false, &lowTransparent_, want);
            pack(set->glass, m.transparent, Kind::Transparent, false, &lowTransparent_, want);
        }
    }
    std::erase_if(lowDetailShown_, [&](const auto& kv) { return kv.second != detailFrame_; });
    ++drawFrame_;
    for (const SurfaceInstances& surface : list_.surfaces) {
        SurfaceShape& up = surfaceShapes_[surface.owner];
        if (up.serial != surface.serial) {
            DropShape(up.shape);
            UploadShape(up.shape, *surface.mesh);
            up.serial = surface.serial;
        }
        up.frame = drawFrame_;
        if (surface.castShadows && casts && !std::getenv("GW_NOSURFCAST"))
            pack(up.shape, surface.instance, Kind::Caster, false);
        pack(up.shape, surface.instance, Kind::Solid, false);
    }
    for (auto it = surfaceShapes_.begin(); it != surfaceShapes_.end();) {
        if (it->second.frame == drawFrame_) {
            ++it;
            continue;
        }
        DropShape(it->second.shape);
        it = surfaceShapes_.erase(it);
    }
    auto byOrder = [](const Batch& a, const Batch& b) { return a.order < b.order; };
    std::sort(solidBatches_.begin(), solidBatches_.end(), byOrder);
    std::sort(flatBatches_.begin(), flatBatches_.end(), byOrder);
    std::sort(transparentBatches_.begin(), transparentBatches_.end(), byOrder);
    // One upload of fresh storage: buffers still read by queued draws are never written over, which would
    // make a software renderer finish everything queued first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frameInstances_.size() * sizeof(MeshInstance)),
                 frameInstances_.empty() ? nullptr : frameInstances_.data(), GL_STREAM_DRAW);
}

bool GlRenderer::PrepareLights(const Frame& f) {
    const Frustum view(f.viewProjection);
    frameLights_.clear();
    for (const LightInstance& l : list_.lights)
        if (view.Sees(l.position, l.range)) frameLights_.push_back(l);
    if (frameLights_.empty()) return false;
    KeepNearestLights(frameLights_, f.eye);
    grid_.Build(frameLights_, f.eye, f.forward);
    if (grid_.placed == 0) return false;
    // Each light is three vectors: position and range; colour and the cone's outer cosine; direction and
    // its inner cosine. The buffer always holds the block's full size, unused lights zero.
    lightData_.clear();
    for (const LightInstance& l : frameLights_) {
        const float texels[12] = {l.position.x,  l.position.y,  l.position.z,  l.range,
                                  l.color.x,     l.color.y,     l.color.z,     l.cosOuter,
                                  l.direction.x, l.direction.y, l.direction.z, l.cosInner};
        lightData_.insert(lightData_.end(), std::begin(texels), std::end(texels));
    }
    lightData_.resize(std::size_t{kMaxLights} * 12, 0.0f);
    // Fresh storage each frame, as for the instances: a software renderer would otherwise wait for the
    // frame before, still queued, to finish reading the old contents.
    glBindBuffer(GL_UNIFORM_BUFFER, lightBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(lightData_.size() * sizeof(float)), lightData_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, lightGridTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, LightGrid::kCells * kLightsPerCell / 4, LightGrid::kCells, 0,
                 GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, grid_.cells.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// The sun's depth from the casters, into the shadow map fitted around what the camera sees nearby.
void GlRenderer::ShadowPass(const Frame& f) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, f.level.shadowMap, f.level.shadowMap);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(uDepthViewProjection_, 1, GL_FALSE, f.lightViewProjection.m);
    DrawBatches(casterBatches_);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Binds and clears where the frame is drawn: straight into the output at full size without anti-aliasing,
// else the internal target at the quality's scale.
void GlRenderer::BeginSceneTarget(Frame& f) {
    const RenderSettings& settings = *f.settings;
    const QualityLevel& level = f.level;
    f.fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.width) * level.scale)));
    f.fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.height) * level.scale)));
    const bool direct = !level.fxaa && f.fw == f.width && f.fh == f.height;
    f.internal = !direct && PrepareTarget(f.fw, f.fh);
    if (!f.internal) {
        f.fw = f.width;
        f.fh = f.height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, f.internal ? target_.fbo : static_cast<GLuint>(f.output));
    glViewport(0, 0, f.fw, f.fh);
    f.horizon = settings.horizonColor ? *settings.horizonColor
                                      : Lerp(f.clear, Color::White(), settings.skyColor ? 0.35f : 0.0f);
    // Under a sky the background below the horizon is the horizon's colour; the sky is drawn above it.
    // With anti-aliasing, alpha carries the luma it finds edges in.
    f.edgeAlpha = f.internal && level.fxaa ? 1.0f : 0.0f;
    const Color& h = f.horizon;
    glClearColor(h.r, h.g, h.b, f.edgeAlpha > 0 ? 0.299f * h.r + 0.587f * h.g + 0.114f * h.b : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The part of the screen above the horizon, first and without the depth test (see the sky's shaders).
void GlRenderer::SkyPass(const Frame& f) {
    const Mat4 inverse = f.viewProjection.Inverse();
    std::array<Vec2, 6> corners{};
    const int skyCorners = f.settings->skyColor ? SkyCorners(inverse, f.eye, corners) : 0;
    if (skyCorners < 3) return;
    const Vec3 sunDisc = f.towardsSun.y > -0.02f ? f.sunColor : Vec3{};
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(uSkyInverse_, 1, GL_FALSE, inverse.m);
    glUniform3f(uSkyCamera_, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(uSkyZenith_, f.clear.r, f.clear.g, f.clear.b);
    glUniform3f(uSkyHorizon_, f.horizon.r, f.horizon.g, f.horizon.b);
    glUniform3f(uSkySun_, f.towardsSun.x, f.towardsSun.y, f.towardsSun.z);
    glUniform3f(uSkySunColor_, sunDisc.x, sunDisc.y, sunDisc.z);
    glUniform2fv(uSkyCorners_, static_cast<GLsizei>(corners.size()), &corners[0].x);
    glUniform1f(uSkyEdgeAlpha_, f.edgeAlpha);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, skyCorners);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// The lit program of this frame's quality, with every uniform it reads set.
const GlRenderer::MainProgram& GlRenderer::UseLitProgram(const Frame& f) {
    const RenderSettings& settings = *f.settings;
    const QualityLevel& level = f.level;
    const MainProgram& prog = programs_.at(f.quality == RenderQuality::Low ? 0 : 1).at(f.lights ? 1 : 0);
    glUseProgram(prog.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, albedo_);
    glUniform1i(prog.uAlbedo, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glUniform1i(prog.uShadowMap, 1);
    glActiveTexture(GL_TEXTURE0);
    glUniformMatrix4fv(prog.uViewProjection, 1, GL_FALSE, f.viewProjection.m);
    glUniformMatrix4fv(prog.uLightViewProjection, 1, GL_FALSE, f.lightViewProjection.m);
    glUniform1f(prog.uShadowTexel, 1.0f / static_cast<float>(std::max(level.shadowMap, 1)));
    // Half a texel's world size along the normal keeps lit faces from shadowing themselves.
    glUniform1f(prog.uShadowBias, level.shadowDistance * 2.5f / static_cast<float>(std::max(level.shadowMap, 1)));
    glUniform3f(prog.uSunDirection, f.towardsSun.x, f.towardsSun.y, f.towardsSun.z);
    glUniform3f(prog.uSunColor, f.sunColor.x, f.sunColor.y, f.sunColor.z);
    glUniform3f(prog.uAmbient, f.ambient.x, f.ambient.y, f.ambient.z);
    glUniform3f(prog.uCameraPosition, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(prog.uFog, settings.fogStart, settings.fogEnd, settings.fog ? 1.0f : 0.0f);
    glUniform3f(prog.uFogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform1f(prog.uEdgeAlpha, f.edgeAlpha);
    if (f.lights) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, lightGridTexture_);
        glUniform1i(prog.uLightGrid, 2);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, lightBuffer_);
        glActiveTexture(GL_TEXTURE0);
        glUniform4f(prog.uGrid, grid_.origin.x, grid_.origin.y, 1.0f / LightGrid::kCellSize,
                    static_cast<float>(LightGrid::kCells));
    }
    return prog;
}

// Everything in the scene: solid things, the flat ground under them, ground shadows, then see-through ones.
void GlRenderer::ScenePass(const Frame& f) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const MainProgram& prog = UseLitProgram(f);
    DrawBatches(solidBatches_);
    DrawBatches(flatBatches_);
    if (f.groundShadows && !casterBatches_.empty()) {
        GroundShadowPass(f);
        glUseProgram(prog.id);
    }
    // See-through objects after the solid ones, without writing depth so they do not hide each other.
    if (!transparentBatches_.empty()) {
        glEnable(GL_BLEND);
        // Alpha is the see-through amount here; the frame's alpha (the edge luma) is kept.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUniform1f(prog.uEdgeAlpha, 0.0f);
        glDepthMask(GL_FALSE);
        DrawBatches(transparentBatches_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

// Without a shadow map: the casters flattened onto the ground along the sun, multiplied into the frame.
void GlRenderer::GroundShadowPass(const Frame& f) {
    // Just above the roads and their markings, which lie a few centimetres over the ground.
    constexpr float kGround = 0.06f;
    Vec3 planeDepth;
    if (!PlaneDepth(f.viewProjection, f.eye, f.forward, kGround, f.fw, f.fh, planeDepth)) return;
    // Flat ground in the sun gets ambient plus sun; in shadow only the ambient: the ratio, per channel.
    const float lit = f.towardsSun.y;
    auto shade = [&](float a, float s) { return a / std::max(a + s * lit, 1e-4f); };
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDepthFunc(GL_LESS);
    glUseProgram(groundShadowProgram_);
    glUniform3f(uGroundDepth_, planeDepth.x, planeDepth.y, planeDepth.z);
    glUniformMatrix4fv(uGroundViewProjection_, 1, GL_FALSE, f.viewProjection.m);
    glUniform3f(uGroundSun_, f.towardsSun.x, f.towardsSun.y, f.towardsSun.z);
    glUniform1f(uGroundHeight_, kGround);
    glUniform3f(uGroundShade_, shade(f.ambient.x, f.sunColor.x), shade(f.ambient.y, f.sunColor.y),
                shade(f.ambient.z, f.sunColor.z));
    DrawBatches(casterBatches_);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
}

// The internal target into the output: anti-aliased (and scaled up on the way where it is smaller), or
// copied.
void GlRenderer::PostPass(const Frame& f) {
    if (!f.internal) return;
    if (f.level.fxaa) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(f.output));
        glViewport(0, 0, f.width, f.height);
        glUseProgram(fxaaProgram_);
        glBindTexture(GL_TEXTURE_2D, target_.color);
        glUniform1i(uFxaaFrame_, 0);
        glUniform2f(uFxaaTexel_, 1.0f / static_cast<float>(f.fw), 1.0f / static_cast<float>(f.fh));
        glUniform2f(uFxaaOutput_, 1.0f / static_cast<float>(f.width), 1.0f / static_cast<float>(f.height));
        glUniform2i(uFxaaLast_, f.fw - 1, f.fh - 1);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        return;
    }
    // A plain copy when the sizes match.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(f.output));
    glBlitFramebuffer(0, 0, f.fw, f.fh, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT,
                      f.fw == f.width && f.fh == f.height ? GL_NEAREST : GL_LINEAR);
}

}  // namespace gw
