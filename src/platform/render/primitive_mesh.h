#pragma once
// The built-in shapes every MeshRenderer draws. Each fits a unit box centred on the origin so an object's
// scale is its size: Box 1×1×1, Sphere diameter 1, Plane 1×1 in x-z facing +y, Cylinder and Cone
// diameter 1 and height 1 along y (the cone's tip up), Capsule diameter 1 and height 2.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace gw {

enum class MeshKind { Box, Cylinder, Sphere, Plane, Capsule, Cone };
REGISTER_ENUM(MeshKind, Box, Cylinder, Sphere, Plane, Capsule, Cone)

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles wound so (b - a) × (c - a) points outwards
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Round shapes use this many segments around y.
constexpr int kMeshSegments = 24;

MeshData MakeMesh(MeshKind kind);

}  // namespace gw
