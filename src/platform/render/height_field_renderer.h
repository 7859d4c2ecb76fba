#pragma once
// Draws the HeightField on its object: lit by the field's own normals, with a material texture (one tile
// every `tiling` metres) over its colour. Ground dug below or heaped above where the fresh field had it shades
// towards `freshColor`, the darker look of turned soil, fully so at `freshDepth` metres of change. The mesh
// is rebuilt only when the field has changed.
#include <cstdint>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/render/gl_renderer.h"

namespace gw {

class HeightField;

class HeightFieldRenderer : public Behaviour {
public:
    Color color{0.66f, 0.52f, 0.37f, 1};
    Color freshColor{0.48f, 0.35f, 0.23f, 1};
    float freshDepth = 0.5f;
    std::string material = "dirt";
    float tiling = 3;
    bool castShadows = true;

    // The mesh of the field's current heights in the object's space; null without a ready field.
    const BatchMesh* Mesh();
    // Different for every mesh built (by any renderer), so an upload of it is never taken for another.
    std::uint64_t meshSerial() const { return serial_; }
    // Builds the mesh from the field now (Mesh() does so when the field has changed).
    void Rebuild(const HeightField& field);

private:
    BatchMesh mesh_;
    const HeightField* builtFor_ = nullptr;
    std::uint64_t builtRevision_ = 0;
    int builtColumns_ = 0, builtRows_ = 0;
    std::uint64_t serial_ = 0;
};

}  // namespace gw
