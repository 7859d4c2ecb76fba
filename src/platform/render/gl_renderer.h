#pragma once
// The 3D pass: every shown MeshRenderer of the scene, drawn instanced per shape with Lambert shading
// from one directional light plus ambient, over the shown camera's clear colour. Needs a current
// OpenGL 3.3 core context; the caller binds the target framebuffer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace gw {

class Scene;

// One drawn object: its world matrix, the matrix for its normals and its colour.
struct MeshInstance {
    float model[16];
    float normal[9];
    float color[4];
};

// The per-shape instance lists of a scene (objects scaled to nothing are left out). Apart from the GL
// work so it can be measured and tested without a context.
struct DrawList3D {
    std::array<std::vector<MeshInstance>, 6> opaque;
    std::array<std::vector<MeshInstance>, 6> transparent;
    void Clear();
    int count() const;
};
void CollectMeshes(const Scene& scene, DrawList3D& out);

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and uploads the shapes; false with the reason in error.
    bool Init(std::string& error);
    void Shutdown();
    // Clears and draws the scene into the bound framebuffer of this size.
    void Draw(const Scene& scene, int width, int height);

private:
    struct Shape {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
        std::size_t instanceCapacity = 0;
    };
    void DrawInstances(Shape& shape, const std::vector<MeshInstance>& list);

    unsigned program_ = 0;
    int uViewProjection_ = -1, uSunDirection_ = -1, uSunColor_ = -1, uAmbient_ = -1, uCameraPosition_ = -1,
        uFog_ = -1, uFogColor_ = -1;
    std::array<Shape, 6> shapes_{};
    DrawList3D list_;
    bool ready_ = false;
};

}  // namespace gw
