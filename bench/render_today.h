// The 3D pass as it was before shadows, textures, sky and quality levels: kept only so the render
// benchmark can measure the new pass against it in the same run.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_settings.h"

namespace gw {
namespace today {


// One drawn object: its world matrix, the matrix for its normals and its colour.
struct MeshInstance {
    // World matrix, column-major, read by the vertex shader as four vec4 columns at locations 2 to
    // 5.
    float model[16];
    // Three tightly packed columns for locations 6 to 8. Init takes the offsets from this struct,
    // so a change of layout must be matched by the attribute set-up there.
    float normal[9];
    float color[4];
};

// The per-shape instance lists of a scene (objects scaled to nothing are left out). Apart from the GL
// work so it can be measured and tested without a context.
struct DrawList3D {
    // Indexed by the numeric value of MeshKind, the same index that shapes_ uses, so list k is
    // drawn with shape k.
    std::array<std::vector<MeshInstance>, 6> opaque;
    std::array<std::vector<MeshInstance>, 6> transparent;
    void Clear();
    int count() const;
};
void CollectMeshes(const Scene& scene, DrawList3D& out);

// Init must succeed before Draw shows any objects, and Shutdown releases what Init made. The
// object owns its GL names, so each of these calls needs the GL context that created them to be
// current.
class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    // A copy would hold the same GL names, and both destructors would delete them.
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and uploads the shapes; false with the reason in error.
    bool Init(std::string& error);
    // May be called repeatedly: released names are set to zero and skipped the next time. Call it
    // before the context goes away, so that the destructor has nothing left to delete.
    void Shutdown();
    // Clears and draws the scene into the bound framebuffer of this size.
    void Draw(const Scene& scene, int width, int height);

private:
    struct Shape {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
        // Counted in instances, not bytes; zero means the instance buffer has no storage yet.
        std::size_t instanceCapacity = 0;
    };
    void DrawInstances(Shape& shape, const std::vector<MeshInstance>& list);

    unsigned program_ = 0;
    // -1 is GL's value for a uniform that was not found, and setting a uniform at -1 is silently
    // ignored.
    int uViewProjection_ = -1, uSunDirection_ = -1, uSunColor_ = -1, uAmbient_ = -1, uCameraPosition_ = -1,
        uFog_ = -1, uFogColor_ = -1;
    std::array<Shape, 6> shapes_{};
    // Kept between frames so the vectors reuse their memory instead of allocating on every Draw.
    DrawList3D list_;
    bool ready_ = false;
};


namespace {

// Written for GLSL 330 core and kept inside GLSL ES 3.00: only the version line (and a precision line
// on ES) differs.
constexpr const char* kVersion = "#version 330 core\n";

// Has no version line of its own, because Compile puts kVersion in front. The locations must agree
// with the attribute numbers in Init: 0 and 1 advance per vertex, 2 to 9 per instance.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Fog grows linearly with distance from the camera: with start 50 and end 150, a point 100 away
// gets an even mix of its lit colour and the fog colour. The max with 0.001 avoids dividing by
// zero when start and end are equal. Alpha passes through unfogged.
constexpr const char* kFragmentShader = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFog;  // start, end, on
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCameraPosition - vWorld;
    // Faces seen from behind (planes, mirrored objects) are lit as their front.
    if (dot(n, toEye) < 0.0) n = -n;
    float lambert = max(dot(n, uSunDirection), 0.0);
    vec3 c = vColor.rgb * (uAmbient + uSunColor * lambert);
    if (uFog.z > 0.5) {
        float f = clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, vColor.a);
}
)";

// Passes the version line and the body as two strings, which GL joins. On failure the compiler's
// log, cut to the 1024-byte buffer, goes into error; on success error is left alone.
bool Compile(GLuint shader, const char* body, std::string& error) {
    const char* sources[2] = {kVersion, body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader did not compile: ") + log;
    return false;
}

// Normals transform by the inverse transpose of the upper 3×3; the cofactor matrix is that times the
// determinant, which the shader's normalize removes (the sign is kept so mirrored objects stay right).
bool NormalMatrix(const float* m, float* out) {
    // The input is column-major, so a, b, c is the first row of the upper 3×3, and the translation
    // in m[12] to m[14] is not used.
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    // For a scale of (2, 1, 1) the diagonal cofactors are 1, 2, 2 and the determinant is 2.
    // Dividing would give the inverse transpose (0.5, 1, 1), which has the same direction as (1,
    // 2, 2).
    float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
    float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    float det = a * c00 + b * c01 + c * c02;
    // Written as a negated comparison so that a NaN determinant is refused too. An object with one
    // axis scaled to zero also ends here, and CollectMeshes then leaves it out.
    if (!(std::abs(det) > 1e-12f)) return false;
    // Mirroring x gives cofactors (1, -1, -1) and determinant -1; multiplying by the sign yields
    // (-1, 1, 1), as the true inverse transpose would.
    float s = det < 0 ? -1.0f : 1.0f;
    // Column-major: column j holds the row-j cofactors (the transpose is taken by reading rows).
    out[0] = c00 * s; out[1] = c10 * s; out[2] = c20 * s;
    out[3] = c01 * s; out[4] = c11 * s; out[5] = c21 * s;
    out[6] = c02 * s; out[7] = c12 * s; out[8] = c22 * s;
    return true;
}

// Drops alpha; k carries the light intensity, so components may exceed 1.
Vec3 ToVec3(Color c, float k = 1) { return {c.r * k, c.g * k, c.b * k}; }

}  // namespace

// Empties the lists but keeps their capacity for the next frame.
inline void DrawList3D::Clear() {
    for (auto& l : opaque) l.clear();
    for (auto& l : transparent) l.clear();
}

inline int DrawList3D::count() const {
    std::size_t n = 0;
    for (auto& l : opaque) n += l.size();
    for (auto& l : transparent) n += l.size();
    return static_cast<int>(n);
}

// Rebuilds the list from scratch: each active renderer that has a usable normal matrix and a known
// shape is copied into exactly one of the two groups. The copies hold no pointers into the scene.
inline void CollectMeshes(const Scene& scene, DrawList3D& out) {
    out.Clear();
    for (MeshRenderer* r : scene.FindAll<MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        MeshInstance inst;
        const Mat4& m = r->transform().localToWorld();
        for (int k = 0; k < 16; ++k) inst.model[k] = m.m[k];
        if (!NormalMatrix(m.m, inst.normal)) continue;
        inst.color[0] = r->color.r;
        inst.color[1] = r->color.g;
        inst.color[2] = r->color.b;
        inst.color[3] = r->color.a;
        // The unsigned conversion turns a negative value into a huge one, so the single upper
        // bound check below covers both ends. An alpha of 0.5 goes to the transparent list, while
        // 0.9995 still counts as solid.
        const auto kind = static_cast<std::size_t>(r->mesh);
        if (kind >= out.opaque.size()) continue;  // a value outside the enum read from a bad file
        (r->color.a < 0.999f ? out.transparent : out.opaque).at(kind).push_back(inst);
    }
}

inline GlRenderer::~GlRenderer() { Shutdown(); }

// Builds the program first, then one vertex array with three buffers per shape. A shader failure
// releases everything and returns false with the reason. It overwrites the names it holds, so call
// Shutdown before calling it again.
inline bool GlRenderer::Init(std::string& error) {
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    // The && stops at the first failure, so error describes the vertex shader if that one is at
    // fault.
    bool ok = Compile(vs, kVertexShader, error) && Compile(fs, kFragmentShader, error);
    if (ok) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[1024] = {};
            glGetProgramInfoLog(program_, sizeof log, nullptr, log);
            error = std::string("shaders did not link: ") + log;
            ok = false;
        }
    }
    // Needed on both paths. After a successful link the shaders are still attached, so GL only
    // marks them and frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        Shutdown();
        return false;
    }
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uSunDirection_ = glGetUniformLocation(program_, "uSunDirection");
    uSunColor_ = glGetUniformLocation(program_, "uSunColor");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    uCameraPosition_ = glGetUniformLocation(program_, "uCameraPosition");
    uFog_ = glGetUniformLocation(program_, "uFog");
    uFogColor_ = glGetUniformLocation(program_, "uFogColor");

    for (std::size_t k = 0; k < shapes_.size(); ++k) {
        // The index is cast straight to MeshKind, which ties the order of shapes_ to the enum and
        // to the lists of DrawList3D.
        MeshData mesh = MakeMesh(static_cast<MeshKind>(k));
        Shape& s = shapes_.at(k);
        glGenVertexArrays(1, &s.vao);
        // Bound before the buffers, because the vertex array records the attribute set-up and the
        // index buffer binding that follow. DrawInstances then needs to bind only this one object
        // to draw.
        glBindVertexArray(s.vao);
        glGenBuffers(1, &s.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &s.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        s.indexCount = static_cast<int>(mesh.indices.size());

        // Gets a name but no storage here. The attributes below remember the buffer itself, so
        // DrawInstances can give it new storage later without setting them up again.
        glGenBuffers(1, &s.instanceBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
        const GLsizei stride = sizeof(MeshInstance);
        // An attribute holds at most four floats, so the matrix takes four locations. Column 2
        // goes to location 4, starting 32 bytes into the instance. The divisor of 1 moves on once
        // per instance instead of once per vertex.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(2 + c);
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
            glVertexAttribDivisor(2 + c, 1);
        }
        for (GLuint c = 0; c < 3; ++c) {
            glEnableVertexAttribArray(6 + c);
            glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
            glVertexAttribDivisor(6 + c, 1);
        }
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshInstance, color)));
        glVertexAttribDivisor(9, 1);
        // Unbound so that later buffer calls cannot alter the last shape's recorded index buffer.
        glBindVertexArray(0);
    }
    // Set last, so Draw only clears the target until everything exists.
    ready_ = true;
    return true;
}

inline void GlRenderer::Shutdown() {
    for (Shape& s : shapes_) {
        if (s.vao) glDeleteVertexArrays(1, &s.vao);
        GLuint buffers[3] = {s.vertexBuffer, s.indexBuffer, s.instanceBuffer};
        for (GLuint b : buffers)
            if (b) glDeleteBuffers(1, &b);
        // Also resets the capacity to zero, so a later Init starts with buffers that DrawInstances
        // must allocate afresh.
        s = Shape{};
    }
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    ready_ = false;
}

// Uploads one shape's instances and draws them with a single call. It relies on Draw having bound
// the program and set the uniforms, blending and depth state.
inline void GlRenderer::DrawInstances(Shape& shape, const std::vector<MeshInstance>& list) {
    if (list.empty()) return;
    glBindVertexArray(shape.vao);
    glBindBuffer(GL_ARRAY_BUFFER, shape.instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(list.size() * sizeof(MeshInstance));
    // Storage grows only when needed: lists of 10, 7 and 12 instances allocate, reuse, then
    // allocate again. The capacity must follow each glBufferData, or glBufferSubData could write
    // past the end.
    if (list.size() > shape.instanceCapacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, list.data(), GL_STREAM_DRAW);
        shape.instanceCapacity = list.size();
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.data());
    }
    // With an index buffer bound, the null pointer means offset zero into that buffer.
    glDrawElementsInstanced(GL_TRIANGLES, shape.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(list.size()));
}

// Clears, collects the instances, sets the frame's uniforms, then draws solid shapes before
// see-through ones. The caller binds the framebuffer beforehand.
inline void GlRenderer::Draw(const Scene& scene, int width, int height) {
    const RenderSettings& settings = RenderSettings::Current();
    Camera* camera = Camera::Shown(scene);
    // The scene's sky colour wins over the camera's clear colour; with neither, the default of a
    // fresh Camera is used.
    Color clear = settings.skyColor ? *settings.skyColor : (camera ? camera->clearColor : Camera{}.clearColor);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1.0);
    // glClear leaves depth untouched while depth writes are off, so they are switched on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Comes after the clear, so a scene without a camera still gives a plain background. It also
    // keeps a zero height out of the aspect ratio.
    if (!ready_ || !camera || width <= 0 || height <= 0) return;

    CollectMeshes(scene, list_);
    Mat4 viewProjection =
        camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * camera->ViewMatrix();
    // The setting points the way the light travels, while the shader wants the direction towards
    // the sun, hence the minus. A Light in the scene replaces both direction and colour, and its
    // forward axis is negated for the same reason.
    Vec3 towardsSun = -settings.sunDirection.normalized();
    Vec3 sunColor = ToVec3(settings.sunColor, settings.sunIntensity);
    if (Light* light = Light::Shown(scene)) {
        towardsSun = -light->transform().forward();
        sunColor = ToVec3(light->color, light->intensity);
    }
    Vec3 ambient = ToVec3(settings.ambient);
    Vec3 eye = camera->transform().position();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of each triangle are drawn, which the shader's flipping of normals depends on.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, viewProjection.m);
    glUniform3f(uSunDirection_, towardsSun.x, towardsSun.y, towardsSun.z);
    glUniform3f(uSunColor_, sunColor.x, sunColor.y, sunColor.z);
    glUniform3f(uAmbient_, ambient.x, ambient.y, ambient.z);
    glUniform3f(uCameraPosition_, eye.x, eye.y, eye.z);
    // The third component is the on switch, tested against 0.5 in the shader.
    glUniform3f(uFog_, settings.fogStart, settings.fogEnd, settings.fog ? 1.0f : 0.0f);
    glUniform3f(uFogColor_, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    for (std::size_t k = 0; k < shapes_.size(); ++k) DrawInstances(shapes_.at(k), list_.opaque.at(k));
    // See-through objects after the solid ones, without writing depth so they do not hide each other.
    glEnable(GL_BLEND);
    // Depth testing stays on, so solid objects in front still hide see-through ones.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t k = 0; k < shapes_.size(); ++k) DrawInstances(shapes_.at(k), list_.transparent.at(k));
    // Puts depth writes, blending, depth testing and the bindings back, so that later drawing does
    // not inherit this pass's state.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace today
}  // namespace gw
