/*
 * Checks what MakeMesh returns against a table of expected vertex counts, triangle counts and half
 * extents. One parameterised body runs per row and tests size, unit normals and winding,
 * bounds-checking each triangle's indices before it follows them to vertices. A separate test
 * passes a kind that is not in the table and expects an exception.
 */
#include "platform/render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gw {
namespace {

struct ShapeCase {
    MeshKind kind;
    int vertices;
    int triangles;
    Vec3 halfExtent;  // the documented size of the shape
};

class PrimitiveMesh : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMesh, CountsSizeNormalsAndWinding) {
    const ShapeCase& c = GetParam();
    MeshData m = MakeMesh(c.kind);
    EXPECT_EQ(static_cast<int>(m.vertices.size()), c.vertices);
    EXPECT_EQ(m.triangleCount(), c.triangles);
    ASSERT_EQ(m.indices.size() % 3, 0u);

    // Starting inside out lets the first vertex set both corners. A mesh with no vertices would
    // keep the 1e9 values and fail the extent checks.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    EXPECT_NEAR(hi.x, c.halfExtent.x, 1e-5f);
    EXPECT_NEAR(hi.y, c.halfExtent.y, 1e-5f);
    EXPECT_NEAR(hi.z, c.halfExtent.z, 1e-5f);
    EXPECT_NEAR(lo.x, -c.halfExtent.x, 1e-5f);
    EXPECT_NEAR(lo.z, -c.halfExtent.z, 1e-5f);
    EXPECT_NEAR(lo.y, c.kind == MeshKind::Plane ? 0.0f : -c.halfExtent.y, 1e-5f);

    // Every triangle faces the way its vertex normals say (the shader relies on outward normals).
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices.at(t + k), m.vertices.size());
        const MeshVertex& a = m.vertices.at(m.indices.at(t));
        const MeshVertex& b = m.vertices.at(m.indices.at(t + 1));
        const MeshVertex& d = m.vertices.at(m.indices.at(t + 2));
        // The direction follows the index order and the length is twice the area. Edges (1,0,0)
        // and (0,1,0) give (0,0,1); swapping the last two indices gives (0,0,-1), which fails the
        // dot test if the normals point along +z.
        Vec3 face = Cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(face.length(), 1e-7f) << "degenerate triangle " << t / 3;
        EXPECT_GT(Dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3 << " faces inwards";
    }
}

// A band between two rings takes two triangles per segment, a fan only one. The sphere's 13 rings
// leave 12 bands: two fans at the poles and 10 full bands, so 22 triangles per segment. Test names
// come from the kind and gtest needs them unique, so a kind can have only one row.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMesh,
    ::testing::Values(ShapeCase{MeshKind::Box, 24, 12, {0.5f, 0.5f, 0.5f}},
                      ShapeCase{MeshKind::Plane, 4, 2, {0.5f, 0, 0.5f}},
                      // side 2 per segment, two caps of centre + ring
                      ShapeCase{MeshKind::Cylinder, 2 * kMeshSegments + 2 * (kMeshSegments + 1), 4 * kMeshSegments,
                                {0.5f, 0.5f, 0.5f}},
                      ShapeCase{MeshKind::Cone, 3 * kMeshSegments + kMeshSegments + 1, 2 * kMeshSegments,
                                {0.5f, 0.5f, 0.5f}},
                      // 13 rings of 25 (seam doubled); the poles are fans
                      ShapeCase{MeshKind::Sphere, 13 * 25, 2 * kMeshSegments + 10 * 2 * kMeshSegments,
                                {0.5f, 0.5f, 0.5f}},
                      // the equator ring twice, with the straight side between
                      ShapeCase{MeshKind::Capsule, 14 * 25, 2 * kMeshSegments + 11 * 2 * kMeshSegments,
                                {0.5f, 1.0f, 0.5f}}),
    [](const auto& info) { return EnumName(info.param.kind); });

TEST(PrimitiveMeshKind, UnknownKindIsRefused) {
    EXPECT_THROW(MakeMesh(static_cast<MeshKind>(42)), std::invalid_argument);
}

}  // namespace
}  // namespace gw
