// Feeds arbitrary bytes to the model reader the way a damaged or crafted .glb arrives. A refusal is fine;
// a crash, hang, overflow or out-of-bounds read is not.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto model = gw::ParseModel(std::span<const std::uint8_t>(data, size), error);
    if (model) {
        // Everything the renderer walks must be in range.
        for (const gw::ModelNode& n : model->nodes)
            if (n.mesh >= static_cast<int>(model->meshes.size()) ||
                n.parent >= static_cast<int>(model->nodes.size()))
                __builtin_trap();
        for (const auto& mesh : model->meshes)
            for (const gw::ModelPart& p : mesh)
                for (std::uint32_t i : p.mesh.indices)
                    if (i >= p.mesh.vertices.size()) __builtin_trap();
    }
    return 0;
}
