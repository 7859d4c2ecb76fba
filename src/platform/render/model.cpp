/*
 * Reads binary glTF models into the engine's own meshes and node tree, and caches them by name.
 * LoadModelFile fetches the bytes and ParseModel converts them: size and header first, then
 * tinygltf, then the meshes through ReadMesh, and last the node tree. ModelLibrary sits on top:
 * Get and GetLowDetail both go through Cached, which loads at the first request under one mutex
 * and keeps a failure as null, so it is not tried again. The pointers handed out last until the
 * caches are emptied, which raises the generation number.
 */
#include "platform/render/model.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/core/log.h"

namespace gw {

namespace {

// A model file must not make the loader touch anything else: no outside buffers or images.
bool NoFileExists(const std::string&, void*) {
    return false;
}
// Hands the path back as it is, so nothing in it, such as a home directory sign, is expanded.
std::string NoExpand(const std::string& path, void*) {
    return path;
}
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err) *err = "outside files are not read";
    return false;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "nothing is written";
    return false;
}
// Reports success without decoding anything, since a false here would count as a damaged image and
// fail the load. Models with embedded images thus load without them.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

// The bytes of an accessor's elements, checked to lie inside its buffer: element i starts at
// data + i * stride. Null with the reason in error when the file's numbers do not fit.
const unsigned char* AccessorData(const tinygltf::Model& m, int index, int type, std::size_t& count,
                                  std::size_t& stride, int& componentType, std::string& error) {
    // The checks go from accessor to view to buffer, so each index is known to be in range before
    // it is used to reach the next.
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) {
        error = "an accessor index is out of range";
        return nullptr;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.type != type) {
        error = "an accessor has the wrong type";
        return nullptr;
    }
    if (a.sparse.isSparse) {
        error = "sparse accessors are not supported";
        return nullptr;
    }
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) {
        error = "an accessor has no buffer view";
        return nullptr;
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) {
        error = "a buffer view has no buffer";
        return nullptr;
    }
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // The library gives -1 for a type it does not know, which is why the sizes are signed and
    // tested before they are multiplied.
    const int componentBytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (componentBytes <= 0 || components <= 0) {
        error = "an accessor has an unknown component type";
        return nullptr;
    }
    const std::size_t element =
        static_cast<std::size_t>(componentBytes) * static_cast<std::size_t>(components);
    // A stride of 0 is glTF's way of saying the elements are packed with no gaps.
    stride = v.byteStride ? v.byteStride : element;
    count = a.count;
    componentType = a.componentType;
    if (stride < element) {
        error = "a buffer view's stride is smaller than its elements";
        return nullptr;
    }
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: 3 elements of 12 bytes at
    // stride 16 take 2 * 16 + 12 = 44.
    const std::size_t need = count == 0 ? 0 : (count - 1) * stride + element;
    // The order of these tests matters: each subtraction comes after the test that keeps it from
    // going below zero, as these are unsigned numbers.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
        a.byteOffset > v.byteLength || need > v.byteLength - a.byteOffset || start > data.size()) {
        error = "an accessor reaches past its buffer";
        return nullptr;
    }
    return data.data() + start;
}

bool ReadVec3s(const tinygltf::Model& m, int index, std::vector<Vec3>& out, std::string& error) {
    std::size_t count = 0, stride = 0;
    int componentType = 0;
    const unsigned char* p = AccessorData(m, index, TINYGLTF_TYPE_VEC3, count, stride, componentType, error);
    if (!p) return false;
    if (componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        error = "positions and normals must be floats";
        return false;
    }
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        float f[3];
        // Copied out because the bytes may start at an address that is not aligned for a float,
        // and the stride may step over other data in between.
        std::memcpy(f, p + i * stride, sizeof f);
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) {
            error = "a position or normal is not a number";
            return false;
        }
        out[i] = {f[0], f[1], f[2]};
    }
    return true;
}

// Widens 8 and 16 bit indices to 32 bits so that callers handle one type. The values are not
// compared with the vertex count here; ReadMesh does that.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out, std::string& error) {
    std::size_t count = 0, stride = 0;
    int componentType = 0;
    const unsigned char* p =
        AccessorData(m, index, TINYGLTF_TYPE_SCALAR, count, stride, componentType, error);
    if (!p) return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = p + i * stride;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
            out[i] = *e;
        } else if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t v;
            std::memcpy(&v, e, sizeof v);
            out[i] = v;
        } else if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            std::memcpy(&out[i], e, sizeof out[i]);
        } else {
            error = "indices must be unsigned integers";
            return false;
        }
    }
    return true;
}

// A node's own 16-number matrix wins, taken over in the file's order, which in glTF is column by
// column. Otherwise the matrix is put together from translation, rotation and scale, and a part
// the file leaves out keeps the default set here.
Mat4 NodeMatrix(const tinygltf::Node& n) {
    Mat4 out;
    if (n.matrix.size() == 16) {
        for (int k = 0; k < 16; ++k) out.m[k] = static_cast<float>(n.matrix[static_cast<std::size_t>(k)]);
        return out;
    }
    Vec3 t{}, s{1, 1, 1};
    Quat r{};
    if (n.translation.size() == 3)
        t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
             static_cast<float>(n.translation[2])};
    // glTF lists a quaternion as x, y, z, w. It is normalised because one that is not of unit
    // length would distort the matrix.
    if (n.rotation.size() == 4)
        r = Quat{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                 static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])}
                .Normalized();
    if (n.scale.size() == 3)
        s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    return Mat4::TRS(t, r, s);
}

// Appends one ModelPart for each triangle primitive. The vertex and triangle totals come in by
// reference and grow over all meshes of a file, so the limits hold for the model as a whole. On
// failure the parts already read stay in the list, and ParseModel then drops the entire model.
bool ReadMesh(const tinygltf::Model& m, const tinygltf::Mesh& mesh, std::vector<ModelPart>& parts,
              std::size_t& vertices, std::size_t& triangles, const ModelLimits& limits, std::string& error) {
    for (const tinygltf::Primitive& prim : mesh.primitives) {
        // A mode of -1 is taken as not given, for which glTF's default is triangles. Triangle
        // strips and fans are skipped here as well.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines: not drawn
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) {
            error = "a mesh part has no positions";
            return false;
        }
        std::vector<Vec3> positions, normals;
        if (!ReadVec3s(m, pos->second, positions, error)) return false;
        auto nrm = prim.attributes.find("NORMAL");
        if (nrm != prim.attributes.end() && !ReadVec3s(m, nrm->second, normals, error)) return false;
        // An empty list is let through and leads to flat shading below; any other difference in
        // count is refused, because normals are paired with positions by index.
        if (!normals.empty() && normals.size() != positions.size()) {
            error = "a mesh part has fewer normals than positions";
            return false;
        }
        std::vector<std::uint32_t> indices;
        if (prim.indices >= 0) {
            if (!ReadIndices(m, prim.indices, indices, error)) return false;
        } else {
            // Without indices the vertices are used in their stored order, three to a triangle.
            indices.resize(positions.size());
            for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
        }
        // Drops an unfinished last triangle: 8 indices become 6.
        indices.resize(indices.size() - indices.size() % 3);
        // Must come before the flat shading below, which looks positions up by these indices
        // without a test of its own.
        for (std::uint32_t i : indices)
            if (i >= positions.size()) {
                error = "an index points past the vertices";
                return false;
            }
        vertices += positions.size();
        triangles += indices.size() / 3;
        // Counts the vertices as the file stores them. Flat shading splits corners afterwards, so
        // a flat part of 100 triangles holds 300 vertices even if only 60 were counted.
        if (vertices > limits.maxVertices || triangles > limits.maxTriangles) {
            error = "it has more than " + std::to_string(limits.maxVertices) + " vertices or " +
                    std::to_string(limits.maxTriangles) + " triangles";
            return false;
        }
        ModelPart part;
        if (normals.empty()) {
            // Flat-shaded: each triangle's own normal, so its corners are split.
            for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
                Vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
                // The winding decides which way the normal points: corners (0,0,0), (1,0,0),
                // (0,1,0) give (0,0,1), and swapping the last two turns it round.
                Vec3 n = Cross(b - a, c - a).normalized();
                for (Vec3 p : {a, b, c}) {
                    // Taken before the vertex is added, so it names the slot that vertex is about
                    // to fill.
                    part.mesh.indices.push_back(static_cast<std::uint32_t>(part.mesh.vertices.size()));
                    part.mesh.vertices.push_back({p, n});
                }
            }
        } else {
            part.mesh.vertices.resize(positions.size());
            for (std::size_t i = 0; i < positions.size(); ++i)
                part.mesh.vertices[i] = {positions[i], normals[i]};
            part.mesh.indices = std::move(indices);
        }
        // A missing or out-of-range material is no error; the part then keeps the defaults of
        // ModelPart.
        if (prim.material >= 0 && static_cast<std::size_t>(prim.material) < m.materials.size()) {
            const tinygltf::Material& mat = m.materials[static_cast<std::size_t>(prim.material)];
            const std::vector<double>& c = mat.pbrMetallicRoughness.baseColorFactor;
            if (c.size() == 4)
                part.color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                              static_cast<float>(c[3])};
            part.material = mat.name;
        }
        // A primitive with fewer than three indices adds no part, though its vertices have counted
        // towards the limit.
        if (!part.mesh.indices.empty()) parts.push_back(std::move(part));
    }
    return true;
}

}  // namespace

// When several nodes share a name, the first in the walk order of ParseModel wins; -1 when none
// has it.
int Model::FindNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Counts each mesh once, however many nodes place it, so it can be lower than the number of
// triangles drawn.
int Model::triangleCount() const {
    int n = 0;
    for (const auto& mesh : meshes)
        for (const ModelPart& p : mesh) n += p.mesh.triangleCount();
    return n;
}

// Returns either a whole model or nothing with the reason in error. The reasons are worded to
// follow a model's name in a log line, as in ModelLibrary::Get.
std::optional<Model> ParseModel(std::span<const std::uint8_t> bytes, std::string& error,
                                const ModelLimits& limits) {
    if (bytes.size() > limits.maxFileBytes) {
        error = "it is larger than " + std::to_string(limits.maxFileBytes) + " bytes";
        return std::nullopt;
    }
    // The size test comes first so that memcmp has its four bytes to read.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        error = "it is not a binary glTF file";
        return std::nullopt;
    }
    tinygltf::TinyGLTF loader;
    // The callbacks have to be in place before the load call, which uses them while it parses.
    loader.SetImageLoader(SkipImage, nullptr);
    loader.SetFsCallbacks({NoFileExists, NoExpand, NoRead, NoWrite, nullptr});
    tinygltf::Model m;
    std::string err, warn;
    bool ok = false;
    // An exception from the parser ends up on the same path as a plain failure, with its text as
    // the reason.
    try {
        ok = loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        // Line breaks and spaces at the end are trimmed so that the reason fits into a log line.
        error = err.empty() ? "it could not be read as glTF" : log::Clip(err);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return std::nullopt;
    }
    if (m.nodes.size() > limits.maxNodes) {
        error = "it has more than " + std::to_string(limits.maxNodes) + " nodes";
        return std::nullopt;
    }
    Model out;
    // A size that is not a sane number of pixels is as good as none.
    if (m.asset.extras.Has("drawnBelowPixels") && m.asset.extras.Get("drawnBelowPixels").IsNumber()) {
        const double px = m.asset.extras.Get("drawnBelowPixels").GetNumberAsDouble();
        if (std::isfinite(px) && px > 0 && px <= 10000) out.drawnBelowPixels = static_cast<float>(px);
    }
    std::size_t vertices = 0, triangles = 0;
    // Keeps one entry per mesh of the file, even if no part of it is drawn, so a node's mesh
    // number can be used as it stands.
    out.meshes.resize(m.meshes.size());
    for (std::size_t i = 0; i < m.meshes.size(); ++i)
        if (!ReadMesh(m, m.meshes[i], out.meshes[i], vertices, triangles, limits, error)) return std::nullopt;

    // Walk the tree from the scene's roots (or every node no other names as a child), parents first.
    std::vector<int> roots;
    if (!m.scenes.empty()) {
        // A default scene that is not given or does not exist falls back to the first one.
        std::size_t s = m.defaultScene >= 0 && static_cast<std::size_t>(m.defaultScene) < m.scenes.size()
                            ? static_cast<std::size_t>(m.defaultScene)
                            : 0;
        roots = m.scenes[s].nodes;
    } else {
        std::vector<bool> child(m.nodes.size(), false);
        for (const auto& n : m.nodes)
            for (int c : n.children)
                if (c >= 0 && static_cast<std::size_t>(c) < child.size())
                    child[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < m.nodes.size(); ++i)
            if (!child[i]) roots.push_back(static_cast<int>(i));
    }
    // Stops a node that is its own ancestor from being walked for ever, and refuses one with two
    // parents. Nodes that no root leads to are left out of the model without an error.
    std::vector<bool> seen(m.nodes.size(), false);
    std::vector<std::pair<int, int>> stack;  // node, parent index in out.nodes
    // The stack gives back the last entry first, so pushing in reverse keeps the file's order:
    // roots 0 and 3 go in as 3, 0 and come out as 0, 3.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
    while (!stack.empty()) {
        auto [index, parent] = stack.back();
        stack.pop_back();
        if (index < 0 || static_cast<std::size_t>(index) >= m.nodes.size() ||
            seen[static_cast<std::size_t>(index)]) {
            error = "its node tree is broken (a node out of range or reached twice)";
            return std::nullopt;
        }
        seen[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(index)];
        ModelNode node;
        node.name = n.name;
        node.parent = parent;
        node.local = NodeMatrix(n);
        // The parent was stored before its children were pushed, so its world matrix is already
        // final.
        node.world = parent < 0 ? node.local : out.nodes[static_cast<std::size_t>(parent)].world * node.local;
        // A mesh number that does not exist becomes -1: the node stays, for its children and its
        // name, but has nothing to draw.
        node.mesh = n.mesh >= 0 && static_cast<std::size_t>(n.mesh) < out.meshes.size() ? n.mesh : -1;
        // The position in out.nodes, which can differ from the file's index because nodes are
        // stored in walk order. Children must take this one as their parent.
        const int self = static_cast<int>(out.nodes.size());
        out.nodes.push_back(std::move(node));
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back({*c, self});
    }
    return out;
}

// Asks for the size first, so an oversized file is refused before memory is set aside for it.
// ParseModel repeats the test because it can also be called with bytes directly.
std::optional<Model> LoadModelFile(const std::filesystem::path& file, std::string& error,
                                   const ModelLimits& limits) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "it cannot be read (" + ec.message() + ")";
        return std::nullopt;
    }
    if (size > limits.maxFileBytes) {
        error = "it is larger than " + std::to_string(limits.maxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Also catches a file that became shorter after its size was taken, since read then gets fewer
    // bytes than asked for.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "it cannot be read";
        return std::nullopt;
    }
    return ParseModel(bytes, error, limits);
}

namespace {
// The mutex guards all the other fields. Each Model is held through a pointer of its own, so its
// address stays the same while other names are added to the map.
struct Library {
    std::mutex mutex;
    std::filesystem::path root;
    std::map<std::string, std::unique_ptr<Model>> models;  // null: failed, logged once
    std::map<std::string, std::unique_ptr<Model>> lowDetail;  // null: none, or failed and logged once
    int generation = 0;
};
// Built at the first call, so it is ready even for code that runs before main; the language makes
// that first call thread-safe.
Library& Lib() {
    static Library lib;
    return lib;
}

// Names come from scene files: only plain relative .glb paths below the asset folder are read.
bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    std::filesystem::path p(name);
    // The root name is tested as well because on Windows a path like C:model.glb counts as
    // relative, yet joining it to the asset folder could lead out of it.
    if (p.is_absolute() || p.has_root_name() || p.extension() != ".glb") return false;
    for (const auto& part : p)
        if (part == ".." || part == ".") return false;
    // Where the backslash is not a separator, a name such as ..\model.glb is a single part and
    // passes the loop above, so it is refused here. A zero character would cut the name short in
    // system calls.
    return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

// Naming the same folder again changes nothing and keeps the loaded models. A new folder destroys
// them all, so pointers from Get and GetLowDetail are then invalid.
void ModelLibrary::SetRoot(const std::filesystem::path& assets) {
    std::lock_guard lock(Lib().mutex);
    if (Lib().root == assets) return;
    Lib().root = assets;
    Lib().models.clear();
    Lib().lowDetail.clear();
    ++Lib().generation;
}

void ModelLibrary::Clear() {
    std::lock_guard lock(Lib().mutex);
    Lib().models.clear();
    Lib().lowDetail.clear();
    ++Lib().generation;
}

// Whoever keeps model pointers can compare this with the number seen earlier; a change means the
// models behind them are gone.
int ModelLibrary::Generation() {
    std::lock_guard lock(Lib().mutex);
    return Lib().generation;
}

namespace {
// A model from the cache, or read with load (under the library's lock) and kept, null included.
template <typename Load>
const Model* Cached(std::map<std::string, std::unique_ptr<Model>> Library::*cache, const std::string& name,
                    Load load) {
    // The lock is held while the file is read, so two threads asking for one model load it once,
    // but other requests wait meanwhile. The load function must not call ModelLibrary itself,
    // since this mutex cannot be locked twice by one thread.
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    auto& models = lib.*cache;
    auto it = models.find(name);
    if (it != models.end()) return it->second.get();
    return models.emplace(name, load(lib.root)).first->second.get();
}

std::unique_ptr<Model> Read(const std::filesystem::path& file, std::string& why) {
    auto m = LoadModelFile(file, why);
    return m ? std::make_unique<Model>(std::move(*m)) : nullptr;
}
}  // namespace

const Model* ModelLibrary::Get(const std::string& name) {
    return Cached(&Library::models, name, [&](const std::filesystem::path& root) {
        // The reason for a refused name, for which Read is not called; a failed read replaces it
        // with its own.
        std::string why = "it is not a relative .glb path inside the asset folder";
        auto model = SafeName(name) ? Read(root / name, why) : nullptr;
        if (!model) log::Error("Model {}: {}; not drawn", log::Quote(name), why);
        return model;
    });
}

// trucks/tipper.glb becomes trucks/lod1/tipper.glb, with forward slashes on every platform.
std::string ModelLibrary::LowDetailName(const std::string& name) {
    std::filesystem::path p(name);
    return (p.parent_path() / "lod1" / p.filename()).generic_string();
}

// Cached under the full model's name, so a model without a low-detail file is looked up on disk
// once and remembered as null.
const Model* ModelLibrary::GetLowDetail(const std::string& name) {
    return Cached(&Library::lowDetail, name, [&](const std::filesystem::path& root) {
        std::unique_ptr<Model> model;
        const std::string low = LowDetailName(name);
        // Passing an error code makes the file test answer false instead of throwing when the path
        // cannot be examined.
        std::error_code ec;
        // Not every model needs one: a missing file is no fault, a damaged one is.
        if (SafeName(name) && std::filesystem::is_regular_file(root / low, ec)) {
            std::string why;
            model = Read(root / low, why);
            if (!model)
                log::Error("Model {}: {}; the full model is drawn at every distance", log::Quote(low), why);
        }
        return model;
    });
}

}  // namespace gw
