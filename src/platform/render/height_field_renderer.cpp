/*
 * Turns a height field into a triangle mesh, one vertex per sample and two triangles per grid
 * square. Mesh() compares the field's address and revision with those of the last build and calls
 * Rebuild only when they differ or the mesh is empty. Each build takes a number from a counter
 * shared by all renderers, so whoever uploads the mesh can tell a new build from the one it holds.
 */
#include "platform/render/height_field_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/height_field.h"
#include "platform/core/reflect.h"

namespace gw {

namespace {
// Starts at 1, so the serial 0 of a renderer that has built nothing is not given to the first
// mesh.
std::atomic<std::uint64_t> nextSerial{1};
}

const BatchMesh* HeightFieldRenderer::Mesh() {
    const HeightField* field = gameObject().GetComponent<HeightField>();
    if (!field || !field->ready()) return nullptr;
    if (field != builtFor_ || field->revision() != builtRevision_ || mesh_.vertices.empty()) Rebuild(*field);
    return &mesh_;
}

void HeightFieldRenderer::Rebuild(const HeightField& field) {
    const int cols = field.sampleColumns(), rows = field.sampleRows();
    const float cell = field.cell();
    const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    if (cols != builtColumns_ || rows != builtRows_ || mesh_.indices.empty()) {
        // The triangles stay while the grid keeps its size; only the corners move.
        mesh_.indices.clear();
        mesh_.indices.reserve(static_cast<std::size_t>(cols - 1) * static_cast<std::size_t>(rows - 1) * 6);
        for (int j = 0; j + 1 < rows; ++j)
            for (int i = 0; i + 1 < cols; ++i) {
                // In a grid 5 samples wide, the square at i = 1, j = 2 has a = 11, right = 12, up
                // = 16 and both = 17.
                const auto a = static_cast<std::uint32_t>(j * cols + i);
                const auto right = a + 1, up = a + static_cast<std::uint32_t>(cols), both = up + 1;
                // Split from (+x, 0) to (0, +z), wound so the faces look up.
                mesh_.indices.insert(mesh_.indices.end(), {a, up, right, right, up, both});
            }
        builtColumns_ = cols;
        builtRows_ = rows;
    }
    mesh_.vertices.resize(count);
    // A depth of zero would divide by zero below and a negative one would turn the sign, so at
    // least a centimetre is used.
    const float depth = std::max(freshDepth, 0.01f);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const float h = field.Height(i, j);
            BatchVertex& v = mesh_.vertices[static_cast<std::size_t>(j * cols + i)];
            v.position = {static_cast<float>(i) * cell, h, static_cast<float>(j) * cell};
            v.normal = field.NormalAt(i, j);
            // With freshDepth 0.5, ground dug or heaped by 0.25 gets the colour halfway between
            // the two.
            const Color c = Lerp(color, freshColor, Clamp01(std::fabs(h - field.FreshHeight(i, j)) / depth));
            v.color[0] = c.r;
            v.color[1] = c.g;
            v.color[2] = c.b;
            v.color[3] = 1;
            v.material[0] = -2;  // the renderer's material, from the instance
            v.material[1] = 0;   // the vertex's own colour, not the instance's
        }
    }
    builtFor_ = &field;
    builtRevision_ = field.revision();
    serial_ = nextSerial.fetch_add(1);
}

REGISTER_COMPONENT(HeightFieldRenderer, color, freshColor, freshDepth, material, tiling, castShadows);

}  // namespace gw
