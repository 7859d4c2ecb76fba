#include "platform/render/model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/model_renderer.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Built from a compile-time source path, so the tests find the real assets whatever directory they
// are started in.
const std::filesystem::path kAssets = std::filesystem::path(GW_SOURCE_DIR) / "assets";

// A file that cannot be opened gives an empty vector, not an error, so callers check the size or
// let a later step fail. Binary mode keeps every byte as it is on disk.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A .glb split into its JSON text and binary chunk, and put back together after a test changed them.
struct Glb {
    // The JSON is kept as text, so a test can damage one field by plain string replacement without
    // a JSON library.
    std::string json;
    std::vector<std::uint8_t> bin;
    // Needs a well-formed file with the JSON chunk first and the binary chunk second, as the
    // offsets are not checked against the size. The file header takes 12 bytes and each chunk
    // header 8, so the JSON text starts at 20 and, with n bytes of it, the binary data starts at
    // 28 + n.
    explicit Glb(const std::vector<std::uint8_t>& b) {
        std::uint32_t n = 0;
        // The lengths are copied out with memcpy because the bytes have no alignment guarantee for
        // a 32-bit read. The value is taken in the machine's own byte order, which has to be
        // little-endian to match the file.
        std::memcpy(&n, b.data() + 12, 4);
        json.assign(reinterpret_cast<const char*>(b.data()) + 20, n);
        std::uint32_t m = 0;
        std::memcpy(&m, b.data() + 20 + n, 4);
        bin.assign(b.begin() + 28 + n, b.begin() + 28 + n + m);
    }
    std::vector<std::uint8_t> Bytes() const {
        // Chunks must end on a multiple of four bytes, and an edit may have changed the length.
        // Spaces are harmless after JSON: 101 characters grow to 104. The padding goes on a copy,
        // so json itself stays as the test left it.
        std::string j = json;
        while (j.size() % 4) j += ' ';
        std::vector<std::uint8_t> out;
        // Writes the lowest byte first whatever the machine's own order: 0x01020304 goes out as 04
        // 03 02 01.
        auto u32 = [&](std::uint32_t v) {
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        u32(2);
        // The total counts the file header, both chunk headers and both bodies, after padding.
        // With 104 bytes of JSON and 200 of binary data it is 12 + 8 + 104 + 8 + 200 = 332. Every
        // length is recomputed here, so an edited file is wrong only where the test made it wrong.
        u32(static_cast<std::uint32_t>(12 + 8 + j.size() + 8 + bin.size()));
        u32(static_cast<std::uint32_t>(j.size()));
        out.insert(out.end(), {'J', 'S', 'O', 'N'});
        out.insert(out.end(), j.begin(), j.end());
        // The binary data gets no padding: it keeps the length it was read with, which is already
        // a multiple of four in a well-formed file.
        u32(static_cast<std::uint32_t>(bin.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }
    // Changes only the first match. When the text is not found the test is marked as failed, but
    // the assertion leaves just this function, so the caller carries on with unchanged JSON.
    void Replace(const std::string& from, const std::string& to) {
        auto at = json.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        json.replace(at, from.size(), to);
    }
};

TEST(Model, AGeneratedModelKeepsItsNodeNamesPartsAndColours) {
    std::string error;
    auto model = LoadModelFile(kAssets / "models" / "cone.glb", error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->FindNode("cone"), 0);
    EXPECT_EQ(model->FindNode("nothing"), -1);
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_EQ(model->meshes[0].size(), 3u);  // one part per material: foot, cone, bands
    EXPECT_GT(model->triangleCount(), 50);
    // Colours are compared by range rather than exact value: strong red with little green passes
    // for orange. One such part is enough.
    bool orange = false;
    for (const ModelPart& p : model->meshes[0]) {
        EXPECT_EQ(p.mesh.indices.size() % 3, 0u);
        // Every index must name a vertex of its own part, since indices count from the start of
        // each part and not of the whole mesh.
        for (std::uint32_t i : p.mesh.indices) ASSERT_LT(i, p.mesh.vertices.size());
        orange = orange || (p.color.r > 0.9f && p.color.g < 0.5f);
    }
    EXPECT_TRUE(orange);
    // Whole-file re-reads give the same; a missing file says why.
    EXPECT_FALSE(LoadModelFile(kAssets / "models" / "no-such.glb", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// Each case spoils one thing in a file that otherwise parses, or tightens one limit on the intact
// file, so a refusal can be traced to that one cause.
TEST(Model, DamagedFilesAreRefusedWithAReason) {
    const auto good = ReadAll(kAssets / "models" / "cone.glb");
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ModelLimits limits;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, {}});
    cases.push_back(
        {"cut in half", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}, {}});
    auto magic = good;
    magic[0] = 'X';
    cases.push_back({"not glTF", magic, {}});
    {
        Glb g(good);
        // The new digits go in front of the old ones, so the edit works whatever the count was: 24
        // becomes 999924.
        g.Replace("\"count\":", "\"count\":9999");  // the first accessor now reaches far past its buffer
        cases.push_back({"accessor past buffer", g.Bytes(), {}});
    }
    {
        Glb g(good);
        // A model must carry its own data. A buffer that names another file has to be refused even
        // though the rest of the model is intact.
        g.Replace("\"buffers\":[{", "\"buffers\":[{\"uri\":\"/etc/passwd\",");
        cases.push_back({"outside buffer file", g.Bytes(), {}});
    }
    {
        Glb g(good);
        // Node 0 becomes its own child, a loop that would never end for code that walks down the
        // tree without checking.
        g.Replace("\"nodes\":[{", "\"nodes\":[{\"children\":[0],");
        cases.push_back({"node is its own child", g.Bytes(), {}});
    }
    {
        Glb g(good);
        // Again a digit is put in front: accessor 3 becomes 73, beyond the end of a small model's
        // accessor list.
        g.Replace("\"indices\":", "\"indices\":7");
        cases.push_back({"index accessor out of range", g.Bytes(), {}});
    }
    ModelLimits small;
    small.maxFileBytes = 1000;
    cases.push_back({"larger than the limit", good, small});
    ModelLimits fewTriangles;
    // The cone has more than 50 triangles, as the test above checks, so a limit of 10 is sure to
    // be passed.
    fewTriangles.maxTriangles = 10;
    cases.push_back({"more triangles than the limit", good, fewTriangles});
    for (const Case& c : cases) {
        // The message is declared afresh for each case, so text left by an earlier refusal cannot
        // make a silent one look explained.
        std::string error;
        EXPECT_FALSE(ParseModel(c.bytes, error, c.limits)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_TRUE(ParseModel(Glb(good).Bytes(), error)) << error;  // the splitting helper itself is sound
}

TEST(Model, TheLibraryLogsABadModelOnceAndReadsOnlyBelowItsFolder) {
    const test::TempFolder temp;
    const std::filesystem::path& dir = temp.path();
    std::filesystem::create_directories(dir / "models");
    std::filesystem::copy_file(kAssets / "models" / "cone.glb", dir / "models" / "cone.glb",
                               std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream(dir / "models" / "bad.glb", std::ios::binary) << "glTF broken";
        std::ofstream(dir / "outside.glb", std::ios::binary) << "x";
    }
    ModelLibrary::SetRoot(dir);
    LogCapture log;
    const Model* cone = ModelLibrary::Get("models/cone.glb");
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(ModelLibrary::Get("models/cone.glb"), cone);
    EXPECT_EQ(ModelLibrary::Get("models/bad.glb"), nullptr);
    EXPECT_EQ(ModelLibrary::Get("models/bad.glb"), nullptr);
    EXPECT_EQ(ModelLibrary::Get("models/missing.glb"), nullptr);
    for (const char* name :
         {"../outside.glb", "models/../../outside.glb", "/etc/passwd.glb", "models/cone.txt"})
        EXPECT_EQ(ModelLibrary::Get(name), nullptr) << name;
    int bad = 0;
    for (const std::string& line : log.texts())
        if (line.rfind("Model \"models/bad.glb\": ", 0) == 0) ++bad;
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(log.ContainsPart("Model \"models/missing.glb\": it cannot be read"));
    EXPECT_TRUE(
        log.ContainsPart("Model \"../outside.glb\": it is not a relative .glb path inside the asset folder"));
    const int generation = ModelLibrary::Generation();
    ModelLibrary::SetRoot(kAssets);
    EXPECT_NE(ModelLibrary::Generation(), generation);
}

TEST(Model, ALowDetailVersionIsOptionalAndADamagedOneIsLoggedOnce) {
    const test::TempFolder temp;
    const std::filesystem::path& dir = temp.path();
    std::filesystem::create_directories(dir / "models" / "lod1");
    for (const char* name : {"cone.glb", "barrier.glb", "pipe.glb"})
        std::filesystem::copy_file(kAssets / "models" / name, dir / "models" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(kAssets / "models" / "lod1" / "cone.glb", dir / "models" / "lod1" / "cone.glb",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "models" / "lod1" / "barrier.glb", std::ios::binary) << "glTF broken";
    ModelLibrary::SetRoot(dir);
    LogCapture log;
    EXPECT_EQ(ModelLibrary::LowDetailName("models/cone.glb"), "models/lod1/cone.glb");
    const Model* cone = ModelLibrary::GetLowDetail("models/cone.glb");
    ASSERT_NE(cone, nullptr);
    EXPECT_NE(cone, ModelLibrary::Get("models/cone.glb"));
    EXPECT_EQ(ModelLibrary::GetLowDetail("models/cone.glb"), cone);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ModelLibrary::GetLowDetail("models/barrier.glb"), nullptr);
        EXPECT_EQ(ModelLibrary::GetLowDetail("models/pipe.glb"), nullptr);
        EXPECT_EQ(ModelLibrary::GetLowDetail("../outside.glb"), nullptr);
    }
    int damaged = 0;
    for (const std::string& line : log.texts()) {
        if (line.rfind("Model \"models/lod1/barrier.glb\": ", 0) == 0) ++damaged;
        EXPECT_EQ(line.find("pipe"), std::string::npos) << "a model without a low-detail version is no fault";
    }
    EXPECT_EQ(damaged, 1);
    EXPECT_NE(ModelLibrary::Get("models/barrier.glb"), nullptr) << "the full model still draws";
    ModelLibrary::SetRoot(kAssets);
}

// A low-detail file says below what size on screen it is drawn; a value that is no sane number of pixels
// reads as none (the renderer then takes its own), and never refuses the model.
TEST(Model, TheSizeALowDetailFileIsDrawnBelowIsReadOrLeftUnsaid) {
    const auto good = ReadAll(kAssets / "models" / "cone.glb");
    const struct {
        const char* extras;
        float pixels;
    } cases[] = {
        {nullptr, 0},
        {"{\"drawnBelowPixels\":24.5}", 24.5f},
        {"{\"drawnBelowPixels\":3}", 3},
        {"{\"drawnBelowPixels\":0}", 0},
        {"{\"drawnBelowPixels\":-8}", 0},
        {"{\"drawnBelowPixels\":1e30}", 0},
        {"{\"drawnBelowPixels\":\"large\"}", 0},
        {"{\"other\":1}", 0},
        {"[40]", 0},
        {"7", 0},
    };
    for (const auto& c : cases) {
        Glb g(good);
        if (c.extras) g.Replace("\"generator\":", std::string("\"extras\":") + c.extras + ",\"generator\":");
        std::string error;
        const auto model = ParseModel(g.Bytes(), error);
        ASSERT_TRUE(model) << (c.extras ? c.extras : "none") << ": " << error;
        EXPECT_FLOAT_EQ(model->drawnBelowPixels, c.pixels) << (c.extras ? c.extras : "none");
    }
}

TEST(Model, ModelRenderersAreCollectedPerModelWithThePaintMarked) {
    ModelLibrary::SetRoot(kAssets);
    test::TestWorld world;
    auto& a = world.Add<ModelRenderer>("RamA");
    a.model = "models/ram_z.glb";
    a.color = Color{1, 0, 0, 1};
    a.transform().SetPosition({3, 0, 0});
    auto& b = world.Add<ModelRenderer>("RamB");
    b.model = "models/ram_z.glb";
    b.castShadows = false;
    // Hidden and Broken must leave no trace in the list, so the totals below count RamA and RamB
    // alone.
    world.Add<ModelRenderer>("Hidden").gameObject().Hide();
    auto& broken = world.Add<ModelRenderer>("Broken");
    broken.model = "models/does-not-exist.glb";
    world.Step();
    DrawList3D list;
    LogCapture log;
    CollectMeshes(world.scene(), list);
    CollectMeshes(world.scene(), list);  // lists are refilled, not appended to; the missing file logged once
    EXPECT_EQ(
        log.Count(
            "Model \"models/does-not-exist.glb\": it cannot be read (No such file or directory); not drawn"),
        1);
    // The library returns the address it gave the collector, so the entry can be checked by
    // pointer.
    const Model* ram = ModelLibrary::Get("models/ram_z.glb");
    ASSERT_NE(ram, nullptr);
    // One entry per model, whatever its parts: it is drawn in one go.
    ASSERT_EQ(list.models.size(), 1u);
    const ModelInstances& m = list.models.at(0);
    EXPECT_EQ(m.model, ram);
    ASSERT_EQ(m.opaque.size(), 2u);
    EXPECT_EQ(m.casters.size(), 1u);  // only RamA casts
    // Element 12 is the x translation of a column-major matrix. The 3 shows that the first
    // instance is RamA, so instances follow the order in which the renderers were added.
    EXPECT_EQ(m.opaque.at(0).model[12], 3);
    EXPECT_EQ(m.opaque.at(0).color[1], 0);  // the renderer's red, for the paintwork to take
    EXPECT_EQ(list.count(), 2);

    // Merged, the parts keep their own colours and materials; only the paintwork is marked to take the
    // renderer's colour.
    BatchMesh solid, glass;
    // Opaque parts go to solid and see-through ones to glass, so the two together must hold
    // exactly what the parts held. The sums below read mesh 0 only, which is enough for a model
    // with a single mesh placed once; a second placement would add its vertices again.
    MergeModel(*ram, solid, glass);
    std::size_t vertices = 0, indices = 0;
    bool paintSeen = false;
    for (const ModelPart& part : ram->meshes.at(0)) {
        vertices += part.mesh.vertices.size();
        indices += part.mesh.indices.size();
        paintSeen = paintSeen || part.material == "paint";
    }
    ASSERT_TRUE(paintSeen);
    EXPECT_EQ(solid.vertices.size() + glass.vertices.size(), vertices);
    EXPECT_EQ(solid.indices.size() + glass.indices.size(), indices);
    // Index in solid of the current part's first vertex. Parts are merged in order, so it moves on
    // by each opaque part's vertex count; see-through parts are skipped without moving it, because
    // their vertices are in glass.
    std::size_t at = 0;
    for (const ModelPart& part : ram->meshes.at(0)) {
        if (part.color.a < 0.999f) continue;
        const BatchVertex& v = solid.vertices.at(at);
        // The second material value says whether the vertex takes the renderer's colour, 1 for
        // paint and 0 for the rest; the first picks the texture layer. One vertex stands for its
        // whole part.
        EXPECT_EQ(v.material[1], part.material == "paint" ? 1.0f : 0.0f) << part.material;
        EXPECT_EQ(v.material[0], static_cast<float>(MaterialLayer(part.material))) << part.material;
        EXPECT_EQ(v.color[1], part.color.g) << part.material;
        at += part.mesh.vertices.size();
    }
    // Indices must be shifted as parts are joined: if the first part has 100 vertices, index 0 of
    // the second becomes 100.
    for (std::uint32_t i : solid.indices) EXPECT_LT(i, solid.vertices.size());
}

TEST(Model, MergedModelsKeepOutwardFacesFrontUnderMirroredNodes) {
    // One triangle facing +z, placed once as it is and once through a node mirrored in x.
    Model model;
    ModelPart part;
    // Counter-clockwise seen from +z: the edges (1,0,0) and (0,1,0) have the cross product
    // (0,0,1), which agrees with the normals.
    part.mesh.vertices = {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
    part.mesh.indices = {0, 1, 2};
    model.meshes.push_back({part});
    ModelNode plain;
    plain.mesh = 0;
    ModelNode mirrored = plain;
    // Mirroring in x turns the first edge into (-1,0,0), and the cross product becomes (0,0,-1)
    // while the normal still points to +z. Merging has to swap two corners of such a triangle, or
    // it would be skipped as a back face.
    mirrored.world = Mat4::TRS({0, 0, 0}, Quat{}, {-1, 1, 1});
    model.nodes = {plain, mirrored};
    BatchMesh solid, glass;
    MergeModel(model, solid, glass);
    ASSERT_EQ(solid.indices.size(), 6u);
    for (std::size_t t = 0; t < 2; ++t) {
        const BatchVertex& a = solid.vertices.at(solid.indices.at(t * 3));
        const BatchVertex& b = solid.vertices.at(solid.indices.at(t * 3 + 1));
        const BatchVertex& c = solid.vertices.at(solid.indices.at(t * 3 + 2));
        // Corners are looked up through the merged indices, because the winding lies in their
        // order and not in the order of the vertices.
        EXPECT_GT(Dot(Cross(b.position - a.position, c.position - a.position), a.normal), 0) << t;
    }
    EXPECT_TRUE(glass.vertices.empty());
}

// Every "model": "<path>" the scenes and prefabs name.
std::set<std::string> ModelNamesInScenesAndPrefabs() {
    // Plain text search (std::regex trips a false warning under the sanitizer build).
    std::set<std::string> names;
    // Only files directly in the two folders are read, not those in subfolders. The set drops
    // repeats, so a model used in many scenes is tested once.
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& entry : std::filesystem::directory_iterator(kAssets / folder)) {
            if (entry.path().extension() != ".json") continue;
            const auto bytes = ReadAll(entry.path());
            const std::string text(bytes.begin(), bytes.end());
            for (std::size_t at = text.find("\"model\""); at != std::string::npos;
                 at = text.find("\"model\"", at + 1)) {
                const std::size_t colon = text.find(':', at);
                // A failed search is handed on as npos, so one check after the last step covers
                // all three. For "model": "models/cone.glb" the search finds the colon, then the
                // quotes on both sides of the path, and takes the text between them. Escapes are
                // not decoded.
                const std::size_t open = colon == std::string::npos ? colon : text.find('"', colon + 1);
                const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
                if (close == std::string::npos) break;
                names.insert(text.substr(open + 1, close - open - 1));
            }
        }
    return names;
}

// The renderer skips faces turned away from the camera, so each triangle must be wound the way its normals
// point; one wound against them vanishes from outside. Counts the ones that are not.
int TrianglesWoundAgainstTheirNormals(const Model& model) {
    int against = 0;
    for (const auto& mesh : model.meshes)
        for (const ModelPart& part : mesh)
            for (std::size_t t = 0; t + 2 < part.mesh.indices.size(); t += 3) {
                const MeshVertex& a = part.mesh.vertices[part.mesh.indices[t]];
                const MeshVertex& b = part.mesh.vertices[part.mesh.indices[t + 1]];
                const MeshVertex& c = part.mesh.vertices[part.mesh.indices[t + 2]];
                // Only the sign of the product counts, so neither vector needs unit length. Adding
                // the three normals judges the face by their common direction even on a rounded
                // surface. A triangle without area gives zero and is not counted.
                const Vec3 wound = Cross(b.position - a.position, c.position - a.position);
                if (Dot(wound, a.normal + b.normal + c.normal) < 0) ++against;
            }
    return against;
}

// Scenes and prefabs name their models by path; a misspelt or missing file would only be logged and the
// object drawn as nothing, so every name is read here. The renderer draws on a software rasteriser on many
// phones: no single model may grow past a building's budget.
TEST(Model, EveryModelTheScenesAndPrefabsNameLoadsWithinTheTriangleBudget) {
    const std::set<std::string> names = ModelNamesInScenesAndPrefabs();
    // The machines, the truck, the site, the houses and the two shops of the levels at least.
    EXPECT_GE(names.size(), 40u);
    for (const char* expected :
         {"models/truck_chassis.glb", "models/flatbed_deck.glb", "models/drop_side.glb",
          "models/showroom_hall.glb", "models/store_shed.glb", "models/material_yard.glb"})
        EXPECT_TRUE(names.count(expected)) << expected << " is named by no scene or prefab";
    for (const std::string& name : names) {
        std::string error;
        auto model = LoadModelFile(kAssets / name, error);
        ASSERT_TRUE(model) << name << ": " << error;
        EXPECT_GT(model->triangleCount(), 0) << name;
        EXPECT_LE(model->triangleCount(), 3000) << name;
        EXPECT_EQ(TrianglesWoundAgainstTheirNormals(*model), 0) << name;
    }
}

// The box round a model's triangles, placed by its nodes, in model space.
struct Box {
    // Starts inside out, so the first point replaces both corners. A model without placed vertices
    // keeps low above high.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};
Box ModelBox(const Model& model) {
    Box box;
    for (const ModelNode& node : model.nodes) {
        // A negative mesh number marks a node that only groups or positions others. It has no
        // vertices of its own, though its transform is already part of its children's world
        // matrices.
        if (node.mesh < 0) continue;
        for (const ModelPart& part : model.meshes.at(static_cast<std::size_t>(node.mesh)))
            for (const MeshVertex& v : part.mesh.vertices) {
                const Vec3 p = node.world.MultiplyPoint(v.position);
                box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
                box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
            }
    }
    return box;
}

// Instances small on screen and shadow casters draw models/lod1/<name>.glb in place of the model, so each
// one must swap in unnoticed: the same nodes where they were, the same box, no colour the model does not
// have, faces wound outwards, far fewer triangles (small models may keep their own) and the size below
// which it looks like the model. Every model the scenes name has one, and so has every model file of more
// than 500 triangles, named yet or not.
TEST(Model, EveryNamedModelHasALowDetailVersionThatKeepsItsNodesAndBox) {
    ModelLibrary::SetRoot(kAssets);
    LogCapture log;
    std::set<std::string> names = ModelNamesInScenesAndPrefabs();
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "models")) {
        if (entry.path().extension() != ".glb") continue;
        const std::string name = "models/" + entry.path().filename().string();
        const Model* model = ModelLibrary::Get(name);
        ASSERT_NE(model, nullptr) << name;
        if (model->triangleCount() > 500) names.insert(name);
    }
    EXPECT_TRUE(names.count("models/showroom_hall.glb")) << "the largest model is among them";
    for (const std::string& name : names) {
        // The file the renderer reads for it.
        const std::string lowName = ModelLibrary::LowDetailName(name);
        const Model* full = ModelLibrary::Get(name);
        const Model* low = ModelLibrary::GetLowDetail(name);
        ASSERT_NE(full, nullptr) << name;
        ASSERT_NE(low, nullptr) << lowName << " is missing or unreadable";

        const int fullCount = full->triangleCount(), lowCount = low->triangleCount();
        EXPECT_GT(lowCount, 0) << lowName;
        EXPECT_LE(lowCount, fullCount) << lowName;
        if (fullCount > 120) {
            EXPECT_LE(lowCount * 100, fullCount * 35) << lowName << ": " << lowCount << " of " << fullCount;
        }
        EXPECT_EQ(TrianglesWoundAgainstTheirNormals(*low), 0) << lowName;
        EXPECT_GT(low->drawnBelowPixels, 0) << lowName << " does not say below what size it is drawn";

        ASSERT_EQ(low->nodes.size(), full->nodes.size()) << lowName;
        for (std::size_t n = 0; n < full->nodes.size(); ++n) {
            EXPECT_EQ(low->nodes[n].name, full->nodes[n].name) << lowName;
            EXPECT_EQ(low->nodes[n].parent, full->nodes[n].parent) << lowName;
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(low->nodes[n].local.m[k], full->nodes[n].local.m[k], 1e-5f)
                    << lowName << " node " << n;
        }

        const Box a = ModelBox(*full), b = ModelBox(*low);
        const float fullLo[3] = {a.lo.x, a.lo.y, a.lo.z}, fullHi[3] = {a.hi.x, a.hi.y, a.hi.z};
        const float lowLo[3] = {b.lo.x, b.lo.y, b.lo.z}, lowHi[3] = {b.hi.x, b.hi.y, b.hi.z};
        for (int k = 0; k < 3; ++k) {
            const float slack = 0.03f * (fullHi[k] - fullLo[k]) + 1e-4f;
            EXPECT_NEAR(lowLo[k], fullLo[k], slack) << lowName << " axis " << k;
            EXPECT_NEAR(lowHi[k], fullHi[k], slack) << lowName << " axis " << k;
        }

        using Paint = std::pair<std::string, std::vector<float>>;
        auto paint = [](const ModelPart& p) {
            return Paint{p.material, {p.color.r, p.color.g, p.color.b, p.color.a}};
        };
        std::set<Paint> colours;
        for (const auto& mesh : full->meshes)
            for (const ModelPart& part : mesh) colours.insert(paint(part));
        for (const auto& mesh : low->meshes)
            for (const ModelPart& part : mesh)
                EXPECT_TRUE(colours.count(paint(part)))
                    << lowName << " has a colour its model has not: " << part.material;
    }
    EXPECT_FALSE(log.ContainsPart("not drawn"));
}

}  // namespace
}  // namespace gw
