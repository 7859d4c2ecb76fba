/*
 * Loads scenes, prefabs and resources from JSON and checks the objects, links, log lines and
 * caches that come out. Text goes through LoadScene or a SceneManager, becomes a Scene that is
 * activated in a TestWorld, and is then looked up by path. A direct LoadScene throws
 * SceneFileError on a bad file, while the manager logs the error and leaves the current scene
 * alone. With a cache folder given, a load also writes a binary cache that later loads read in
 * place of the files. The run configuration and the prefab cache are shared by the whole process,
 * so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "platform/core/prefabs.h"
#include "platform/core/resources.h"
#include "platform/core/run_config.h"
#include "platform/core/scene_cache.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"
#include "support/temp_folder.h"
#include "platform/core/scene_test_types.h"
#include "support/test_world.h"

namespace gw::scene_test {

// The names listed here are the ones a file may use under "fields"; a key such as "nope" that is
// not listed is refused as an unknown field. A field added to one of these types has to be listed
// before a fixture can set it.
REGISTER_COMPONENT(Target, label);
// Event calls in files find their method by these names, so Ping, Take, Say and Point can be
// called while "Jump" in the bad files is refused.
REGISTER_METHODS(Target, Ping, Take, Say, Point);
REGISTER_COMPONENT(Kitchen, flag, count, ratio, precise, title, v2, v3, v4, tint, plainTint, mode, self, place, part,
                   anyPart, nobody, numbers, objects, tuning, tunings, onPress);
// It has no fields to set. Several bad files place it ahead of the broken part, so its static
// created count would show if part of a refused scene had come to life.
REGISTER_COMPONENT(Counter);

namespace {

// This is the source tree itself, not a copy, so tests must only read from it. A test that edits
// files copies what it needs into a TempFolder first.
const std::filesystem::path kFixtures = std::filesystem::path(GW_SOURCE_DIR) / "tests/fixtures/scenes";

// Points the run's assets folder somewhere for one test.
struct AssetsScope {
    // Only the assets path is remembered and replaced; the rest of the configuration stays as it
    // was. The prefab cache is cleared after the switch, so a prefab read from the former folder
    // cannot answer for one of the same name in the new one.
    explicit AssetsScope(const std::filesystem::path& p) {
        RunConfig c = RunConfig::Current();
        old = c.assets;
        c.assets = p;
        RunConfig::SetCurrent(c);
        Prefabs::ClearCache();
    }
    // The current configuration is read afresh rather than restored from a full copy, so other
    // settings changed during the test survive. Clearing the prefabs again keeps this test's files
    // out of the next one.
    ~AssetsScope() {
        RunConfig c = RunConfig::Current();
        c.assets = old;
        RunConfig::SetCurrent(c);
        Prefabs::ClearCache();
    }
    std::filesystem::path old;
};

// Inode of a file: a scene cache written again is a new file renamed over the old one.
ino_t FileId(const std::filesystem::path& p) {
    struct stat st {};
    // A file that cannot be examined gives 0, which Load below takes to mean that no cache was
    // made.
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The fixture scene read from its files, or from the scene cache an earlier load made (which must then
// stand in for the files: a hit leaves the cache as it is and logs nothing).
class FromFilesOrCache : public ::testing::TestWithParam<bool> {
protected:
    // For the cache run the scene is loaded twice: the first load is there only to write the cache
    // and its scene is thrown away, the second is the one under test. An unchanged inode and an
    // unchanged number of log lines together show that the second load accepted the cache.
    std::unique_ptr<Scene> Load(test::TestWorld& world, const std::string& name) {
        if (!GetParam()) return scene_files::LoadScene(kFixtures, name);
        scene_files::LoadScene(kFixtures, name, cache_.path());
        const auto file = scene_files::CachePath(cache_.path(), name);
        const ino_t made = FileId(file);
        EXPECT_NE(made, 0u) << "no cache made";
        // Counted after the first load, so whatever that one logged while making the cache is not
        // held against the second.
        const size_t lines = world.log().texts().size();
        auto scene = scene_files::LoadScene(kFixtures, name, cache_.path());
        EXPECT_EQ(FileId(file), made) << "the cache was made again";
        EXPECT_EQ(world.log().texts().size(), lines);
        return scene;
    }
    // GoogleTest builds a new fixture object for each test and parameter, so each cache run starts
    // with an empty folder and its first load really has to make the cache.
    test::TempFolder cache_;
};
// Bool() yields false and then true, so each TEST_P runs twice, for example as
// SceneLoader/FromFilesOrCache.EveryFieldKindReadsBackAsWritten/FromFiles and again ending in
// /FromCache. Both runs share the same expectations, which is what holds the cache to the meaning
// of the files.
INSTANTIATE_TEST_SUITE_P(SceneLoader, FromFilesOrCache, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromCache" : "FromFiles"; });

TEST_P(FromFilesOrCache, EveryFieldKindReadsBackAsWritten) {
    test::TestWorld world;
    world.engine().ActivateScene(Load(world, "Kitchen"));
    Scene& s = world.scene();
    GameObject* root = s.FindPath("Root");
    GameObject* child = s.FindPath("Root/Child");
    GameObject* other = s.FindPath("Other");
    // An ASSERT rather than an EXPECT, because the lines below dereference all three pointers.
    ASSERT_TRUE(root && child && other);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 7);
    EXPECT_EQ(root->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(root->transform().localEulerAngles().y, 270, 1e-3);
    EXPECT_EQ(root->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(child->shown());
    EXPECT_TRUE(other->keptOnSceneLoad());

    auto* k = root->GetComponent<Kitchen>();
    ASSERT_NE(k, nullptr);
    // The component is switched off, yet its fields are filled and its event can still be invoked
    // further down: loading does not depend on the enabled state.
    EXPECT_FALSE(k->enabled());
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, 42);
    EXPECT_FLOAT_EQ(k->ratio, 0.25f);
    EXPECT_DOUBLE_EQ(k->precise, 1.5e-9);
    EXPECT_EQ(k->title, "Groundworks");
    EXPECT_EQ(k->v2, (Vec2{1, 2}));
    EXPECT_EQ(k->v3, (Vec3{1, 2, 3}));
    EXPECT_EQ(k->v4, (Vec4{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(k->tint.r, 1.0f);
    // The tint channels are byte steps: 128 / 255 is about 0.50196, and the tolerance of 1e-6
    // tells that apart from a plain 0.5. plainTint holds fractions that a float stores exactly, so
    // it can be compared with ==.
    EXPECT_NEAR(k->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(k->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(k->plainTint, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(k->mode, Mode::Loud);
    // Each link ends at the kind of thing its field asks for: self at the object, place at the
    // object's transform, part and anyPart at a component on it.
    EXPECT_EQ(k->self.get(), root);
    EXPECT_EQ(k->place.get(), &child->transform());
    EXPECT_EQ(k->part.get(), child->GetComponent<Target>());
    EXPECT_EQ(k->anyPart.get(), child->GetComponent<Target>());
    EXPECT_FALSE(k->nobody);
    EXPECT_EQ(k->numbers, (Array<int>{3, 1, 2}));
    ASSERT_EQ(k->objects.count(), 3);
    EXPECT_EQ(k->objects[0].get(), child);
    // An empty entry keeps its place in the array. Were it dropped, the count would be 2 and the
    // last object would move from index 2 to index 1.
    EXPECT_FALSE(k->objects[1]);
    EXPECT_EQ(k->objects[2].get(), other);
    EXPECT_FLOAT_EQ(k->tuning.speed, 2.5f);
    EXPECT_EQ(k->tuning.name, "fast");
    EXPECT_EQ(k->tuning.mode, Mode::Quiet);
    ASSERT_EQ(k->tunings.count(), 2);
    EXPECT_FLOAT_EQ(k->tunings[0].speed, 1);
    EXPECT_EQ(k->tunings[1].name, "second");

    // One Invoke runs all the calls stored in the event. The four results cover a call that only
    // counts, one with a number, one with text and one with a link to an object, so the argument
    // types are checked along with the targets.
    k->onPress.Invoke();
    auto* t = child->GetComponent<Target>();
    EXPECT_EQ(t->pings, 1);
    EXPECT_EQ(t->taken, 7);
    EXPECT_EQ(t->said, "hello");
    EXPECT_EQ(t->pointed.get(), other);
}

// The prefab's own values, the overrides given by the scene and the links are checked on one copy.
// An override reaches only the object and component it addresses: the label under the copy reads
// "overridden" while the Target on the copy itself keeps "plain".
TEST_P(FromFilesOrCache, PrefabInstanceTakesOverridesAndKeepsItsOwnLinks) {
    test::TestWorld world;
    world.engine().ActivateScene(Load(world, "Kitchen"));
    GameObject* copy = world.scene().FindPath("Root/Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tag(), "Gadget");
    EXPECT_EQ(copy->transform().localPosition(), (Vec3{0, 5, 0}));
    GameObject* label = world.scene().FindPath("Root/Copy/Label");
    GameObject* icon = world.scene().FindPath("Root/Copy/Icon");
    ASSERT_TRUE(label && icon);
    EXPECT_EQ(label->GetComponent<Target>()->label, "overridden");
    EXPECT_EQ(copy->GetComponent<Target>()->label, "plain");
    // Switched off in this copy only: the label's own stays on.
    EXPECT_FALSE(copy->GetComponent<Target>()->enabled());
    EXPECT_TRUE(label->GetComponent<Target>()->enabled());
    EXPECT_FALSE(icon->shown());
    EXPECT_EQ(icon->tag(), "AnimatedIcon");
    auto* k = copy->GetComponent<Kitchen>();
    EXPECT_EQ(k->self.get(), copy);  // "." inside the prefab
    // This link stays within the copy, whereas anyPart on the next line leads out to an object
    // elsewhere in the scene. Paths written in the prefab and paths written in the scene must
    // therefore be resolved from different starting points.
    EXPECT_EQ(k->part.get(), label->GetComponent<Target>());
    EXPECT_EQ(k->anyPart.get(), world.scene().FindPath("Root/Child")->GetComponent<Target>());  // scene path
}

// json is the whole text of the file; error is a part that must occur in a logged line, not
// necessarily the full line.
struct BadCase {
    const char* what;
    const char* json;
    const char* error;
};

// Messages name the file, then the object's path, then the component and field, down to the index:
// "Root: Kitchen.onPress[0].method" is the method of the first call in onPress. Where a case has a
// Counter, it comes before the faulty component, so a loader that built objects as it read would
// already have passed it. The prefab cases rely on the Widget and Loop files the test writes, and
// on Ghost not existing.
const BadCase kBadFiles[] = {
    {"unknown component", R"({"objects":[{"name":"Root","components":[{"type":"Counter"},{"type":"Nope"}]}]})",
     R"(Scene file scenes/Bad.json: Root: components: unknown component "Nope")"},
    {"unknown field", R"({"objects":[{"name":"Root","components":[{"type":"Counter"},{"type":"Kitchen","fields":{"nope":1}}]}]})",
     "Scene file scenes/Bad.json: Root: Kitchen.nope: unknown field"},
    {"unknown enum value", R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"mode":"Shouty"}}]}]})",
     R"(Scene file scenes/Bad.json: Root: Kitchen.mode: "Shouty" is not a Mode (one of: Quiet, Loud))"},
    {"unknown method", R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"onPress":[{"target":"Root","component":"Target","method":"Jump"}]}}]}]})",
     R"(Scene file scenes/Bad.json: Root: Kitchen.onPress[0].method: Target has no method "Jump")"},
    {"missing link target", R"({"objects":[{"name":"Root","components":[{"type":"Counter"},{"type":"Kitchen","fields":{"self":"Root/Missing"}}]}]})",
     R"(Scene file scenes/Bad.json: Root: Kitchen.self: no object at "Root/Missing")"},
    {"wrong value type", R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"count":"three"}}]}]})",
     R"(Scene file scenes/Bad.json: Root: Kitchen.count: expected a whole number, got "three")"},
    {"short vector", R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"v3":[1,2]}}]}]})",
     "Scene file scenes/Bad.json: Root: Kitchen.v3: expected an array of 3 numbers, got [1,2]"},
    {"link to an object without the component", R"({"objects":[{"name":"Root","components":[{"type":"Counter"},{"type":"Kitchen","fields":{"part":"Root"}}]}]})",
     "Scene file scenes/Bad.json: Root: Kitchen.part: Root has no component of the type this field links to"},
    {"event target without the component", R"({"objects":[{"name":"Root","components":[{"type":"Counter"},{"type":"Kitchen","fields":{"onPress":[{"target":"Root","component":"Target","method":"Ping"}]}}]}]})",
     "Scene file scenes/Bad.json: Root: Kitchen.onPress[0].component: Root has no Target component"},
    {"wrong argument type", R"({"objects":[{"name":"Root","components":[{"type":"Target"},{"type":"Kitchen","fields":{"onPress":[{"target":"Root","component":"Target","method":"Take","argument":"seven"}]}}]}]})",
     R"(Scene file scenes/Bad.json: Root: Kitchen.onPress[0].argument: expected a whole number, got "seven")"},
    {"unknown record field", R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"tuning":{"sped":1}}}]}]})",
     "Scene file scenes/Bad.json: Root: Kitchen.tuning.sped: unknown field of Tuning"},
    {"typo in an object key", R"({"objects":[{"name":"Root","chidlren":[]}]})",
     R"(Scene file scenes/Bad.json: Root: unknown key "chidlren")"},
    {"broken JSON", R"({"objects":[ )", "Scene file scenes/Bad.json: not valid JSON"},
    {"missing prefab", R"({"objects":[{"name":"Root","children":[{"prefab":"Ghost"}]}]})",
     R"(Scene file scenes/Bad.json: Root: prefab: no prefab "Ghost")"},
    {"prefab containing itself", R"({"objects":[{"prefab":"Loop"}]})", R"(prefab "Loop" contains itself)"},
    {"override switching no component", R"({"objects":[{"prefab":"Widget","overrides":[{"path":"","enabled":false}]}]})",
     R"(an override of fields or of "enabled" needs a "component")"},
    {"override switching with a non-boolean",
     R"({"objects":[{"prefab":"Widget","overrides":[{"path":"","component":"Target","enabled":"no"}]}]})",
     "Target.enabled"},
    {"override of a missing path", R"({"objects":[{"prefab":"Widget","overrides":[{"path":"Nope","shown":false}]}]})",
     R"(Scene file scenes/Bad.json: Widget: overrides: the prefab copy has no object at "Nope")"},
    {"prefab escaping the assets folder", R"({"objects":[{"prefab":"../scenes/Bad"}]})", "expected a prefab name"},
};

// Each case goes through SceneManager instead of LoadScene, because the promise tested is the
// manager's: the error ends in the log, no exception reaches the caller, the current scene stays,
// and no component of the refused file is created.
TEST(SceneLoader, EachKindOfBadFileIsRefusedWholeWithItsError) {
    test::TempFolder tmp;
    std::filesystem::create_directories(tmp / "scenes");
    std::filesystem::create_directories(tmp / "prefabs");
    std::filesystem::copy_file(kFixtures / "prefabs/Widget.json", tmp / "prefabs/Widget.json");
    // Loop names itself as its prefab, so expanding it without a check would never end.
    std::ofstream(tmp / "prefabs/Loop.json") << R"({"prefab":"Loop"})";
    std::ofstream(tmp / "scenes/build.json") << R"({"scenes":["Bad"]})";
    for (const BadCase& c : kBadFiles) {
        SCOPED_TRACE(c.what);
        // Truncating makes each case replace the one before. The stream is a temporary that closes
        // at the end of this statement, so the full text is in the file before the manager reads
        // it.
        std::ofstream(tmp / "scenes/Bad.json", std::ios::trunc) << c.json;
        test::TestWorld world;
        SceneManager manager(tmp.path());
        world.engine().AddSystem(&manager);
        // The count is static and outlives each world, so it is set back for each case to keep an
        // earlier one from spoiling the check below.
        Counter::created = 0;
        manager.Load("Bad");
        EXPECT_TRUE(world.log().ContainsPart(c.error)) << (world.log().texts().empty() ? "" : world.log().texts().back());
        EXPECT_EQ(world.scene().name(), "Empty");
        EXPECT_EQ(Counter::created, 0);
        // The manager is a local declared after the world and is destroyed before it. Taking it
        // out first means the engine never holds a pointer to a manager that is gone.
        world.engine().RemoveSystem(&manager);
    }
}

// Files are parsed quickly first and, where that parser would read a file differently, read again the
// ordinary way: either way a file means the same. Repeated keys keep the last value, fields apply in the
// order of their names, a byte-order mark is skipped and "generated" is taken off the root.
TEST(SceneLoader, FilesReadTheSameWhicheverParserReadsThem) {
    struct Case {
        const char* what;
        std::string json;
        int count;
        std::string title;
    };
    // An unfinished piece of JSON that stops just before the value of "fields". Each case that
    // uses it adds that value and then "}]}]}", which closes the component, the component list,
    // Root, the object list and the file.
    const std::string kitchen = R"({"name":"Root","components":[{"type":"Kitchen","fields":)";
    // An empty title means that the file sets none and the field keeps its default. Numbers are
    // judged by value, not spelling: 1e1 is accepted for a whole number and reads as 10, and -0
    // reads as 0. The escape for é becomes the two UTF-8 bytes C3 A9.
    const Case cases[] = {
        {"plain", R"({"objects":[)" + kitchen + R"({"count":3,"title":"a"}}]}]})", 3, "a"},
        {"repeated key", R"({"objects":[)" + kitchen + R"({"count":3,"count":-4,"title":"a"}}]}]})", -4, "a"},
        {"repeated object key", R"({"objects":[{"name":"Gone"}],"objects":[)" + kitchen + R"({"count":5}}]}]})", 5,
         ""},
        {"byte-order mark", "\xEF\xBB\xBF" R"({"objects":[)" + kitchen + R"({"title":"b","count":1e1}}]}]})", 10, "b"},
        {"generated at the top", R"({"generated":"scripts/x","objects":[)" + kitchen + R"({"count":-0}}]}]})", 0,
         ""},
        {"escaped text", R"({"objects":[)" + kitchen + R"({"title":"\u00e9\n\"","count":2}}]}]})", 2, "\xC3\xA9\n\""},
        {"repeated component key",
         R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"count":1},"fields":{"count":7}}]}]})",
         7, ""},
        {"repeated object key",
         R"({"objects":[{"name":"Gone","name":"Root","components":[{"type":"Kitchen","fields":{"count":8}}]}]})", 8,
         ""},
        {"repeated key in a link",
         R"({"objects":[{"name":"Root","components":[{"type":"Target"},{"type":"Kitchen","fields":{"count":9,)"
         R"("part":{"path":"Nowhere","path":"Root"}}}]}]})",
         9, ""},
        {"repeated key in a call",
         R"({"objects":[{"name":"Root","components":[{"type":"Target"},{"type":"Kitchen","fields":{"count":4,)"
         R"("onPress":[{"target":"Nowhere","target":"Root","component":"Target","method":"Ping"}]}}]}]})",
         4, ""},
    };
    test::TempFolder tmp;
    std::filesystem::create_directories(tmp / "scenes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(tmp / "scenes/Same.json", std::ios::trunc | std::ios::binary) << c.json;
        test::TestWorld world;
        world.engine().ActivateScene(scene_files::LoadScene(tmp.path(), "Same"));
        // Exactly one object shows that a repeated "objects" key replaces the earlier list.
        // Merging the two would leave both Gone and Root, a count of 2.
        ASSERT_EQ(world.scene().objectCount(), 1);
        ASSERT_NE(world.scene().FindPath("Root"), nullptr);
        auto* k = world.scene().FindPath("Root")->GetComponent<Kitchen>();
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->count, c.count);
        EXPECT_EQ(k->title, c.title);
    }
    // The last of two "generated" keys is the one read, as for any key.
    std::ofstream(tmp / "scenes/Same.json", std::ios::trunc) << R"({"generated":"scripts/x","generated":5,"objects":[]})";
    // The first value, "scripts/x", would be accepted and only the second, 5, is not a string, so
    // the throw proves which of the two was read. The error arrives as an exception because no
    // SceneManager stands between.
    EXPECT_THROW(scene_files::LoadScene(tmp.path(), "Same"), SceneFileError);
}

// n must not be negative, since it is cast to an unsigned size for the reserve; 0 gives an empty
// string. Reserving once spares the long inputs below repeated regrowth.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Crafted files are refused with one short line: no stack overflow on deep nesting, no log line that
// repeats a huge value, no raw control bytes.
TEST(SceneLoader, HostileFilesAreRefusedWithAShortLine) {
    // The brackets balance, so the text is well-formed and only the depth limit can refuse it. The
    // same holds for the deep array below.
    const std::string deepChildren = R"({"objects":[)" + Repeat(R"({"name":"N","children":[)", 20000) +
                                     Repeat("]}", 20000) + "]}";
    const std::string deepArray = R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"numbers":)" +
                                  Repeat("[", 100000) + Repeat("]", 100000) + "}}]}]}";
    // 12 << 20 is 12,582,912 bytes, under the 16 MB a file may hold, so the file is read and the
    // refusal comes from the field. That is the case where the message has to shorten the value it
    // quotes.
    const std::string hugeValue = R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"count":")" +
                                  std::string(12 << 20, 'x') + R"("}}]}]})";
    // 17 << 20 spaces is 17,825,792 bytes, more than 16 MB (16,777,216), so the size alone refuses
    // a file that is otherwise valid JSON.
    const std::string bigFile = R"({"objects":[],"pad":")" + std::string(17 << 20, ' ') + R"("})";
    // As escapes the control characters are legal JSON and reach the object's name; the error must
    // then print them as \x01 and \x1b. In rawBytes the same characters stand unescaped, which
    // JSON does not allow, so that file fails in the parser.
    const std::string escapedName = R"({"objects":[{"name":"A\u0001\u001b[2J","components":[{"type":"Nope"}]}]})";
    const std::string rawBytes = std::string(R"({"objects":[{"name":"A)") + std::string("\x01\x1b[2J\xff", 6) + "\"}]}";
    // The array is only one level deep but about 90,000 characters long (10,000 times 9), so the
    // depth limit does not apply and the quoted value has to be cut.
    const std::string wideArray = R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"count":[)" +
                                  Repeat("12345678,", 10000) + "1]}}]}]}";
    struct Case {
        const char* what;
        // A reference, so the multi-megabyte texts are not copied into the table. The strings
        // above must stay alive for as long as the cases are used.
        const std::string& json;
        const char* error;
    };
    const Case cases[] = {
        {"20000 nested children", deepChildren, "Scene file scenes/Bad.json: nests deeper than 128 levels"},
        {"100000-deep array value", deepArray, "Scene file scenes/Bad.json: nests deeper than 128 levels"},
        {"12 MB value", hugeValue, "Kitchen.count: expected a whole number, got \"xxxx"},
        {"file over the size bound", bigFile, "bytes is more than the 16 MB a file may hold"},
        {"control bytes in a name", escapedName, "Scene file scenes/Bad.json: A\\x01\\x1b[2J: components"},
        {"raw control bytes", rawBytes, "Scene file scenes/Bad.json: not valid JSON"},
        {"wide array value", wideArray, "Kitchen.count: expected a whole number, got [12345678,"},
    };
    test::TempFolder tmp;
    std::filesystem::create_directories(tmp / "scenes");
    std::filesystem::create_directories(tmp / "prefabs");
    std::ofstream(tmp / "scenes/build.json") << R"({"scenes":["Bad"]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(tmp / "scenes/Bad.json", std::ios::trunc | std::ios::binary) << c.json;
        test::TestWorld world;
        SceneManager manager(tmp.path());
        world.engine().AddSystem(&manager);
        manager.Load("Bad");
        ASSERT_FALSE(world.log().texts().empty());
        const std::string line = world.log().texts().back();
        EXPECT_NE(line.find(c.error), std::string::npos) << line.substr(0, 300);
        // The bound covers the whole line, file name and object path included, and holds for the
        // 12 MB value as well.
        EXPECT_LT(line.size(), 400u);
        // The cast matters where char is signed: a byte of 0x80 or above would be negative there
        // and wrongly count as below 0x20. The check also forbids line breaks, so one refusal
        // stays one line in the log.
        for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << line;
        EXPECT_EQ(world.scene().name(), "Empty");
        world.engine().RemoveSystem(&manager);
    }
    // Prefabs and resources go through the same reader.
    std::ofstream(tmp / "prefabs/Deep.json") << Repeat(R"({"name":"N","children":[)", 20000) + Repeat("]}", 20000);
    std::filesystem::create_directories(tmp / "resources");
    std::ofstream(tmp / "resources/Deep.json") << R"({"type":"Tuning","fields":{"name":)" + Repeat("[", 100000) +
                                                      Repeat("]", 100000) + "}}";
    // Prefabs and Resources take no folder argument and use the one in the run configuration.
    // Declared after tmp, this is undone before the folder is deleted.
    AssetsScope assets(tmp.path());
    test::TestWorld world;
    // Prefabs and resources answer a bad file with null and a log line rather than an exception,
    // so callers have to check the pointer.
    EXPECT_EQ(Prefabs::Instantiate("Deep"), nullptr);
    EXPECT_TRUE(world.log().Contains("Prefab file prefabs/Deep.json: nests deeper than 128 levels"));
    EXPECT_EQ(Resources::Load<Tuning>("Deep"), nullptr);
    EXPECT_TRUE(world.log().Contains("Resource file resources/Deep.json: nests deeper than 128 levels"));
}

// A generated part of one scene (a level kept in a prefab of its own) says which script writes it and links
// to the rest of its scene by paths that start with '/'.
TEST(SceneLoader, GeneratedPrefabNamesItsScriptAndLinksIntoItsSceneFromTheRoot) {
    test::TempFolder tmp;
    std::filesystem::create_directories(tmp / "scenes");
    std::filesystem::create_directories(tmp / "prefabs");
    std::ofstream(tmp / "scenes/build.json") << R"({"scenes":["Site","Bad"]})";
    std::ofstream(tmp / "prefabs/Part.json") << R"({"generated":"scripts/make-part", "name":"Part", "components":[
        {"type":"Target"},
        {"type":"Kitchen","fields":{"self":"/Hud/Text","part":"/Hud/Text","anyPart":".",
         "onPress":[{"target":"/Hud/Text","component":"Target","method":"Ping"}]}}]})";
    // Part is placed twice, once under its own name and once renamed to Second, so the test can
    // tell links that go to the shared Text from links that stay within each copy.
    std::ofstream(tmp / "scenes/Site.json") << R"({"generated":"scripts/make-site", "objects":[
        {"name":"Hud","children":[{"name":"Text","components":[{"type":"Target"}]}]},
        {"name":"Levels","children":[{"prefab":"Part"},{"prefab":"Part","name":"Second"}]}]})";
    test::TestWorld world;
    world.engine().ActivateScene(scene_files::LoadScene(tmp.path(), "Site"));
    GameObject* text = world.scene().FindPath("Hud/Text");
    for (const char* copy : {"Levels/Part", "Levels/Second"}) {
        SCOPED_TRACE(copy);
        GameObject* part = world.scene().FindPath(copy);
        ASSERT_TRUE(part && text);
        auto* k = part->GetComponent<Kitchen>();
        EXPECT_EQ(k->self.get(), text);
        EXPECT_EQ(k->part.get(), text->GetComponent<Target>());
        EXPECT_EQ(k->anyPart.get(), part->GetComponent<Target>());  // its own paths stay relative
        k->onPress.Invoke();
    }
    // Each of the two copies invoked its own event once, and both calls landed on the same Text
    // object.
    EXPECT_EQ(text->GetComponent<Target>()->pings, 2);

    // "generated" is accepted only as a string and only at the top of a file; on an inner object
    // it is an unknown key like any other. A path from the root that finds nothing is reported
    // with its leading slash, as it was written.
    const BadCase bad[] = {
        {"generated that is not a string", R"({"generated":true,"objects":[]})",
         "Scene file scenes/Bad.json: generated: expected the name of the script that writes this file"},
        {"generated on an inner object", R"({"objects":[{"name":"Root","children":[{"name":"A","generated":"x"}]}]})",
         R"(Scene file scenes/Bad.json: Root/A: unknown key "generated")"},
        {"root path to nothing", R"({"objects":[{"name":"Root","components":[{"type":"Kitchen","fields":{"self":"/Nope"}}]}]})",
         R"(Scene file scenes/Bad.json: Root: Kitchen.self: no object at "/Nope")"},
    };
    for (const BadCase& c : bad) {
        SCOPED_TRACE(c.what);
        std::ofstream(tmp / "scenes/Bad.json", std::ios::trunc) << c.json;
        test::TestWorld w;
        SceneManager manager(tmp.path());
        w.engine().AddSystem(&manager);
        manager.Load("Bad");
        EXPECT_TRUE(w.log().ContainsPart(c.error)) << (w.log().texts().empty() ? "" : w.log().texts().back());
        EXPECT_EQ(w.scene().name(), "Empty");
        w.engine().RemoveSystem(&manager);
    }
}

// Binary mode keeps cache bytes unchanged on all platforms. A file that cannot be opened reads as
// an empty string, not as an error.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes when the statement ends, so the next load sees the complete contents.
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A scene cache whose scene or prefab changed is out of date, and one that is damaged (cut short, a byte
// changed, another file, a crafted one with a good checksum) is ignored: either way the load reads the files,
// logs why once and makes the cache again, which the next load then uses.
TEST(SceneCache, OutOfDateOrDamagedCacheIsIgnoredAndMadeAgain) {
    using Mutation = std::function<void(const std::filesystem::path& assets, const std::filesystem::path& cache)>;
    // Makes a mutation that swaps the first occurrence of from for to in one assets file. The
    // strings are captured by value because the mutation runs long after this call. A failed
    // ASSERT inside it leaves only the lambda, not the test.
    auto edit = [](const std::string& file, const std::string& from, const std::string& to) {
        return [=](const std::filesystem::path& assets, const std::filesystem::path&) {
            std::string text = ReadAll(assets / file);
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos);
            WriteAll(assets / file, text.replace(at, from.size(), to));
        };
    };
    // A body re-framed with a good checksum, as a crafted cache would be.
    auto reframe = [](std::uint64_t fingerprint, auto changeSources, auto changeBody) {
        // The real cache is unpacked, its source list or body altered, and the result framed
        // again, which gives it a matching checksum. Only the one altered thing is then wrong, so
        // the load gets past the checksum and has to notice that thing itself.
        return [=](const std::filesystem::path&, const std::filesystem::path& cache) {
            const std::string bytes = ReadAll(cache);
            // Unpacking always uses the true fingerprint, since the cache was just made by this
            // program; the fingerprint passed to reframe goes only into the new frame.
            scene_cache::Framed framed = scene_cache::Unframe(bytes, scene_cache::TypesFingerprint());
            changeSources(framed.sources);
            std::string body(framed.body);
            changeBody(body);
            WriteAll(cache, scene_cache::Frame(fingerprint, framed.sources, body));
        };
    };
    const std::uint64_t fp = scene_cache::TypesFingerprint();
    auto same = [](auto&) {};
    struct Case {
        const char* what;
        Mutation mutate;
        const char* line;
    };
    // Cases with their own lambda or edit change files directly, and those on the cache bytes fail
    // at the checksum or the format. The reframe cases reach the later checks: fp + 1 for the
    // component types, 3 bytes less or one zero byte more for the body, and altered paths for the
    // source list.
    const Case cases[] = {
        {"scene edited", edit("scenes/Kitchen.json", "42", "43"), "is out of date (scenes/Kitchen.json changed)"},
        {"prefab edited", edit("prefabs/Widget.json", "\"plain\"", "\"edited\""),
         "is out of date (prefabs/Widget.json changed)"},
        {"prefab gone",
         [](const std::filesystem::path& assets, const std::filesystem::path& cache) {
             // Still a good cache of the scene: only the prefab it was made with is missing now.
             std::filesystem::rename(assets / "prefabs/Widget.json", assets / "prefabs/Widget.old");
             (void)cache;
         },
         "is out of date (prefabs/Widget.json is gone)"},
        {"cut short",
         [](const std::filesystem::path&, const std::filesystem::path& cache) {
             std::filesystem::resize_file(cache, std::filesystem::file_size(cache) / 2);
         },
         "is damaged (checksum mismatch)"},
        {"a byte changed",
         [](const std::filesystem::path&, const std::filesystem::path& cache) {
             std::string bytes = ReadAll(cache);
             // XOR with 0x10 flips exactly one bit, so the byte is sure to change while the length
             // stays the same.
             bytes[bytes.size() / 2] ^= 0x10;
             WriteAll(cache, bytes);
         },
         "is damaged (checksum mismatch)"},
        {"not a cache", [](auto&, const std::filesystem::path& cache) { WriteAll(cache, "{}"); },
         "is damaged (not a scene cache)"},
        {"other component types", reframe(fp + 1, same, same), "is damaged (made for other component types)"},
        {"body cut short", reframe(fp, same, [](std::string& b) { b.resize(b.size() - 3); }),
         "is damaged (cut short)"},
        {"bytes after the objects", reframe(fp, same, [](std::string& b) { b += '\0'; }),
         "is damaged (bytes after the objects)"},
        {"a file outside the prefabs",
         reframe(fp, [](auto& sources) { sources.push_back({"prefabs/../scenes/build.json", 0, 0}); }, same),
         "is damaged (names a file that is no prefab)"},
        {"another scene's cache",
         reframe(fp, [](auto& sources) { sources.front().path = "scenes/Second.json"; }, same),
         "is damaged (made of another scene)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder tmp;
        const auto assets = tmp / "assets";
        const auto cacheFolder = tmp / "cache";
        // Each case works on a fresh copy with its own cache folder, so one mutation cannot affect
        // the next case or the fixtures in the source tree.
        std::filesystem::copy(kFixtures, assets, std::filesystem::copy_options::recursive);
        const auto cache = scene_files::CachePath(cacheFolder, "Kitchen");
        test::TestWorld world;
        scene_files::LoadScene(assets, "Kitchen", cacheFolder);
        ASSERT_TRUE(std::filesystem::exists(cache));
        c.mutate(assets, cache);
        if (std::string_view(c.what) == "prefab gone") {
            // The load itself is refused (no prefab); the cache is not used for it.
            EXPECT_THROW(scene_files::LoadScene(assets, "Kitchen", cacheFolder), SceneFileError);
            EXPECT_TRUE(world.log().ContainsPart(c.line));
            continue;
        }
        const size_t before = world.log().texts().size();
        std::unique_ptr<Scene> scene = scene_files::LoadScene(assets, "Kitchen", cacheFolder);
        // Exactly one new line is allowed: it gives the reason and says that the files are read
        // instead. Counting from before this load leaves out what the first load logged.
        ASSERT_EQ(world.log().texts().size(), before + 1);
        EXPECT_TRUE(world.log().ContainsPart(c.line)) << world.log().texts().back();
        EXPECT_TRUE(world.log().ContainsPart("; reading the scene file"));
        // What the files say now.
        const bool sceneEdited = std::string_view(c.what) == "scene edited";
        // The scene must match the files as they stand after the mutation: 43 where the scene was
        // edited, 42 in the other cases, however the cache was altered. The label below does the
        // same for an edited prefab.
        EXPECT_EQ(scene->FindPath("Root")->GetComponent<Kitchen>()->count, sceneEdited ? 43 : 42);
        const bool prefabEdited = std::string_view(c.what) == "prefab edited";
        EXPECT_EQ(scene->FindPath("Root/Copy")->GetComponent<Target>()->label, prefabEdited ? "edited" : "plain");
        // Made again, and used by the next load.
        const ino_t made = FileId(cache);
        scene_files::LoadScene(assets, "Kitchen", cacheFolder);
        EXPECT_EQ(world.log().texts().size(), before + 1);
        // The same inode after one more load means the remade cache was accepted and not written a
        // third time.
        EXPECT_EQ(FileId(cache), made);
    }
}

// The game keeps its scene caches in the data folder, never beside the scene files a designer edits.
TEST(SceneCache, TheGameKeepsItsCachesInTheDataFolder) {
    test::TempFolder tmp;
    RunConfig config;
    config.assets = kFixtures;
    config.dataFolder = tmp.path();
    config.headless = true;
    test::TestWorld world;
    std::unique_ptr<EngineSystem> system;
    // The manager is built by the factory registered under "SceneManager", as a game start would,
    // so the test covers the choice of cache folder made there rather than one passed in by hand.
    for (const SystemRegistration& r : SystemRegistry::All())
        if (r.name == "SceneManager") system = r.factory(config);
    auto* manager = dynamic_cast<SceneManager*>(system.get());
    // Also catches a missing registration: system stays null then, and dynamic_cast of a null
    // pointer gives null.
    ASSERT_NE(manager, nullptr);
    world.engine().AddSystem(manager);
    manager->Load("Kitchen");
    EXPECT_EQ(world.scene().name(), "Kitchen");
    EXPECT_TRUE(std::filesystem::exists(scene_files::CachePath(tmp / "scene-cache", "Kitchen")));
    // system owns the manager and is destroyed before the world, so the engine has to let go of it
    // first.
    world.engine().RemoveSystem(manager);
    EXPECT_FALSE(std::filesystem::exists(kFixtures / "scenes/Kitchen.scenecache"));
}

// Two copies of one prefab are made, one under a parent and one at the root of the scene. Each
// copy's links must lead to its own objects; a link left pointing into a shared template or the
// other copy would fail the pointer comparisons.
TEST(Prefabs, CopiesAreIndependentAndLinkInsideThemselves) {
    AssetsScope assets(kFixtures);
    test::TestWorld world;
    GameObject& parent = world.Create("Parent");
    GameObject* a = Prefabs::Instantiate("Widget", &parent.transform());
    GameObject* b = Prefabs::Instantiate("Widget");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().parent(), &parent.transform());
    EXPECT_EQ(b->transform().parent(), nullptr);
    EXPECT_TRUE(a->shownInHierarchy());
    EXPECT_EQ(a->GetComponent<Kitchen>()->self.get(), a);
    EXPECT_EQ(b->GetComponent<Kitchen>()->part.get(), b->transform().Find("Label")->gameObject().GetComponent<Target>());

    EXPECT_EQ(Prefabs::Instantiate("Ghost"), nullptr);
    EXPECT_TRUE(world.log().Contains("Prefab file prefabs/Ghost.json: no such file"));
}

// A resource file states its type, and the load compares it with the type asked for; a mismatch
// gives null and a line naming both. A name that climbs out of the folder, such as
// "../scenes/build", gives null as well. LoadText applies the same type check but hands back the
// text, or an empty optional.
TEST(Resources, LoadsByNameOnlyWhenPresentAndOfTheAskedType) {
    AssetsScope assets(kFixtures);
    test::TestWorld world;
    auto tuning = Resources::Load<Tuning>("Tuning");
    ASSERT_NE(tuning, nullptr);
    EXPECT_FLOAT_EQ(tuning->speed, 4);
    EXPECT_EQ(tuning->name, "packaged");
    EXPECT_EQ(tuning->mode, Mode::Loud);

    EXPECT_EQ(Resources::Load<Tuning>("WrongType"), nullptr);
    EXPECT_TRUE(world.log().Contains("Resource file resources/WrongType.json: holds a SomethingElse, not a Tuning"));
    EXPECT_EQ(Resources::Load<Tuning>("Missing"), nullptr);
    EXPECT_EQ(Resources::Load<Tuning>("../scenes/build"), nullptr);
    EXPECT_TRUE(Resources::LoadText("Tuning", "Tuning").has_value());
    EXPECT_FALSE(Resources::LoadText("Tuning", "Other").has_value());
}

}  // namespace
}  // namespace gw::scene_test
