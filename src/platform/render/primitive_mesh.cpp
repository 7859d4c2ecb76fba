#include "platform/render/primitive_mesh.h"

#include <cmath>
#include <stdexcept>

namespace gw {

namespace {

std::uint32_t Add(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back({p, n.normalized()});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void Tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad a-b-c-d in the winding of Tri.
void Quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Tri(m, a, b, c);
    Tri(m, a, c, d);
}

// One flat face of four vertices with normal n, spanning u and v (u × v = n).
void Face(MeshData& m, Vec3 centre, Vec3 n, Vec3 u, Vec3 v) {
    std::uint32_t a = Add(m, centre - u * 0.5f - v * 0.5f, n);
    std::uint32_t b = Add(m, centre + u * 0.5f - v * 0.5f, n);
    std::uint32_t c = Add(m, centre + u * 0.5f + v * 0.5f, n);
    std::uint32_t d = Add(m, centre - u * 0.5f + v * 0.5f, n);
    Quad(m, a, b, c, d);
}

MeshData Box() {
    MeshData m;
    // Each face has its own vertices so its normal stays flat.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Face(m, n * 0.5f, n, u, Cross(n, u));
    }
    return m;
}

MeshData Plane() {
    MeshData m;
    Vec3 up{0, 1, 0}, u{1, 0, 0};
    Face(m, {}, up, u, Cross(up, u));
    return m;
}

Vec3 Around(int i, float radius, float y) {
    float a = 2 * kPi * static_cast<float>(i) / kMeshSegments;
    return {std::cos(a) * radius, y, std::sin(a) * radius};
}

// A flat disc at height y facing up (+1) or down (-1).
void Cap(MeshData& m, float y, float facing) {
    Vec3 n{0, facing, 0};
    std::uint32_t centre = Add(m, {0, y, 0}, n);
    std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i < kMeshSegments; ++i) Add(m, Around(i, 0.5f, y), n);
    for (int i = 0; i < kMeshSegments; ++i) {
        std::uint32_t a = first + static_cast<std::uint32_t>(i);
        std::uint32_t b = first + static_cast<std::uint32_t>((i + 1) % kMeshSegments);
        if (facing > 0) Tri(m, centre, b, a);
        else Tri(m, centre, a, b);
    }
}

MeshData Cylinder() {
    MeshData m;
    std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i < kMeshSegments; ++i) {
        Vec3 side = Around(i, 1, 0);
        Add(m, Around(i, 0.5f, -0.5f), side);
        Add(m, Around(i, 0.5f, 0.5f), side);
    }
    for (int i = 0; i < kMeshSegments; ++i) {
        std::uint32_t b0 = first + static_cast<std::uint32_t>(2 * i), t0 = b0 + 1;
        std::uint32_t b1 = first + static_cast<std::uint32_t>(2 * ((i + 1) % kMeshSegments)), t1 = b1 + 1;
        Quad(m, b0, t0, t1, b1);
    }
    Cap(m, 0.5f, 1);
    Cap(m, -0.5f, -1);
    return m;
}

MeshData Cone() {
    MeshData m;
    // The side normal leans up by the slope: radius 0.5 over height 1.
    const float lean = 0.5f;
    for (int i = 0; i < kMeshSegments; ++i) {
        Vec3 out = Around(i, 1, 0);
        Vec3 mid = Around(i, 1, 0) * 0.5f + Around(i + 1, 1, 0) * 0.5f;
        std::uint32_t a = Add(m, Around(i, 0.5f, -0.5f), out + Vec3{0, lean, 0});
        std::uint32_t b = Add(m, Around(i + 1, 0.5f, -0.5f), Around(i + 1, 1, 0) + Vec3{0, lean, 0});
        // One tip vertex per face, with the face's mean normal, so shading does not pinch at the tip.
        std::uint32_t tip = Add(m, {0, 0.5f, 0}, mid.normalized() + Vec3{0, lean, 0});
        Tri(m, a, tip, b);
    }
    Cap(m, -0.5f, -1);
    return m;
}

// Rings of latitude from the top pole down. A capsule's hemispheres are pulled apart by its straight
// part: the equator ring is there twice, once at the top of the straight part and once at its bottom.
MeshData Rounded(float halfStraight) {
    MeshData m;
    const int rings = kMeshSegments / 2;
    const int cols = kMeshSegments + 1;  // the seam column is doubled so every quad is a plain quad
    struct Ring {
        int latitude;
        float shift;
    };
    std::vector<Ring> rows;
    for (int r = 0; r <= rings; ++r) {
        if (halfStraight > 0 && r == rings / 2) {
            rows.push_back({r, halfStraight});
            rows.push_back({r, -halfStraight});
        } else {
            rows.push_back({r, r < rings / 2 ? halfStraight : -halfStraight});
        }
    }
    for (const Ring& ring : rows) {
        float phi = kPi * static_cast<float>(ring.latitude) / rings;
        float y = 0.5f * std::cos(phi);
        float rad = 0.5f * std::sin(phi);
        for (int c = 0; c < cols; ++c) {
            Vec3 p = Around(c, rad, y);
            Add(m, p + Vec3{0, ring.shift, 0}, p);
        }
    }
    const int n = static_cast<int>(rows.size());
    auto at = [&](int r, int c) { return static_cast<std::uint32_t>(r * cols + c); };
    for (int r = 0; r + 1 < n; ++r) {
        for (int c = 0; c < kMeshSegments; ++c) {
            // Upper ring a, b; lower ring d, e (b and e one step further round).
            std::uint32_t a = at(r, c), b = at(r, c + 1), d = at(r + 1, c), e = at(r + 1, c + 1);
            if (r == 0) Tri(m, d, a, e);            // the top pole: a and b coincide
            else if (r + 2 == n) Tri(m, d, a, b);   // the bottom pole: d and e coincide
            else Quad(m, d, a, b, e);
        }
    }
    return m;
}

}  // namespace

MeshData MakeMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box: return Box();
        case MeshKind::Plane: return Plane();
        case MeshKind::Cylinder: return Cylinder();
        case MeshKind::Cone: return Cone();
        case MeshKind::Sphere: return Rounded(0);
        case MeshKind::Capsule: return Rounded(0.5f);
    }
    throw std::invalid_argument("unknown mesh kind " + std::to_string(static_cast<int>(kind)));
}

}  // namespace gw
