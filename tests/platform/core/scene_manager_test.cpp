/*
 * Drives scene switching through a real engine world and checks which scene is current, what was
 * logged and which component hooks ran. Each test builds a world with the manager registered as an
 * engine system and steps it once so that the start scene loads. It then asks for further scenes,
 * either by a direct load or by an asynchronous one that advances as frames are stepped. Some
 * tests read shared fixtures, while others write a small scene folder of their own. Counters kept
 * in static members outlive a world, so the tests that rely on them reset them first.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/scene_manager.h"
#include "platform/core/scene_test_types.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw::scene_test {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(GW_SOURCE_DIR) / "tests/fixtures/scenes";

// Member order matters: world is declared before manager, so manager is destroyed first. The
// engine is handed a pointer to manager, so the destructor body unregisters it while both members
// are still alive.
struct ManagedWorld {
    explicit ManagedWorld(const std::filesystem::path& assets = kFixtures,
                          std::optional<std::string> start = std::nullopt)
        : manager(assets, std::move(start)) {
        manager.SetFrameExact(true);
        world.engine().AddSystem(&manager);
    }
    ~ManagedWorld() { world.engine().RemoveSystem(&manager); }
    test::TestWorld world;
    SceneManager manager;
};

// Constructing the manager reads the build list, but the start scene is checked only after a Step.
// With no explicit start the first listed name, "Start", is used; passing "Second" overrides that
// although it is third in the list.
TEST(SceneManager, StartSceneComesFromTheBuildOrTheRunOnTheFirstFrame) {
    {
        ManagedWorld w;
        EXPECT_EQ(w.manager.buildScenes(), (std::vector<std::string>{"Start", "Kitchen", "Second"}));
        w.world.Step();
        EXPECT_EQ(w.world.scene().name(), "Start");
        EXPECT_TRUE(w.world.log().Contains("Scene loaded: Start"));
    }
    {
        ManagedWorld w(kFixtures, "Second");
        w.world.Step();
        EXPECT_EQ(w.world.scene().name(), "Second");
    }
}

// Asks for a scene from inside a frame and notes which scene the rest of the frame saw (kept past the caller,
// which goes with its scene).
class LoadCaller : public Behaviour {
public:
    static inline std::string sceneAfterFrame;
    void OnFrame() override { SceneManager::LoadScene("Second"); }
    void OnAfterFrame() override { sceneAfterFrame = Scene::Current().name(); }
};

TEST(SceneManager, LoadDuringAFrameReplacesTheSceneWhenTheFrameEnds) {
    ManagedWorld w;
    w.world.Step();
    w.world.Add<LoadCaller>("Caller");
    // The field is static and may hold a value from an earlier run in the same process, so it is
    // cleared to make sure that "Start" below was written during this frame.
    LoadCaller::sceneAfterFrame.clear();
    w.world.Step();
    EXPECT_EQ(w.world.scene().name(), "Second");
    // The caller lived to the end of its frame in the old scene (it is gone with it now).
    EXPECT_EQ(LoadCaller::sceneAfterFrame, "Start");
    EXPECT_EQ(w.world.log().Count("Scene loaded: Second"), 1);

    w.manager.Load("Start");  // outside a frame: at once
    EXPECT_EQ(w.world.scene().name(), "Start");
}

TEST(SceneManager, NamesOutsideTheBuildAreRefusedAndTheSceneStays) {
    ManagedWorld w;
    w.world.Step();
    // An unlisted name, an empty one and a path leading to a listed name are all refused alike:
    // Load returns false and LoadAsync returns null.
    for (const char* name : {"Nowhere", "", "../scenes/Start"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(w.manager.Load(name));
        EXPECT_EQ(w.manager.LoadAsync(name), nullptr);
        EXPECT_TRUE(w.world.log().Contains(std::string("Cannot load scene \"") + name + "\": it is not in the build"));
        // Extra frames would expose a refused request that had been queued and took effect late.
        w.world.Step(3);
        EXPECT_EQ(w.world.scene().name(), "Start");
    }
}

TEST(SceneManager, AsyncLoadReportsProgressAndWaitsForActivation) {
    // Reset before the world exists, because the start scene's own Counter is part of the total
    // expected below.
    Counter::created = 0;
    ManagedWorld w;
    w.world.Step();
    // One unit a frame spreads the load over several frames, so that intermediate progress can be
    // observed.
    w.manager.SetAsyncUnitsPerFrame(1);
    auto op = w.manager.LoadAsync("Second");
    ASSERT_NE(op, nullptr);
    // Must be set before the next Step, or the load could reach activation before it is held back.
    op->allowSceneActivation = false;
    float last = op->progress();
    bool sawMiddle = false;
    EXPECT_TRUE(w.world.StepUntil([&] {
        EXPECT_GE(op->progress(), last);
        last = op->progress();
        // Both bounds are strict, so a load that jumped from 0.3 straight to 0.9 would leave this
        // false.
        sawMiddle = sawMiddle || (last > 0.3f && last < 0.9f);
        return last >= 0.9f;
    }));
    EXPECT_TRUE(sawMiddle);
    w.world.Step(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(w.world.scene().name(), "Start");
    EXPECT_EQ(Counter::created, 1);  // only the start scene's: the new scene runs no hook while waiting

    op->allowSceneActivation = true;
    w.world.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(w.world.scene().name(), "Second");
}

TEST(SceneManager, ObjectsMarkedToSurviveMoveIntoTheNextScene) {
    ManagedWorld w;
    w.world.Step();
    w.manager.Load("Kitchen");
    // Establishes that the object exists before the switch, so finding it afterwards says
    // something about survival.
    ASSERT_NE(w.world.scene().FindPath("Other"), nullptr);
    w.manager.Load("Second");
    EXPECT_NE(w.world.scene().FindPath("Other"), nullptr);
    EXPECT_EQ(w.world.scene().FindPath("Root"), nullptr);
}

TEST(SceneManager, RefusedFileLeavesTheCurrentSceneForBothKindsOfLoad) {
    test::TempFolder tmp;
    std::filesystem::create_directories(tmp / "scenes");
    // "Good" is listed first, which makes it the start scene and the one that must remain after
    // both failures.
    std::ofstream(tmp / "scenes/build.json") << R"({"scenes":["Good","Bad"]})";
    std::ofstream(tmp / "scenes/Good.json") << R"({"objects":[{"name":"G"}]})";
    std::ofstream(tmp / "scenes/Bad.json") << R"({"objects":[{"name":"B","components":[{"type":"Nope"}]}]})";
    ManagedWorld w(tmp.path());
    w.world.Step();
    w.manager.Load("Bad");
    // "Bad" is in the build list, so an operation is returned, unlike for an unlisted name. The
    // failure shows up only once the file is read, and the operation then counts as both done and
    // failed.
    auto op = w.manager.LoadAsync("Bad");
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(w.world.StepUntil([&] { return op->isDone(); }));
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(w.world.scene().name(), "Good");
    // One message comes from the direct load and one from the asynchronous load.
    EXPECT_EQ(w.world.log().Count("Scene file scenes/Bad.json: B: components: unknown component \"Nope\""), 2);
}

// Writes a three-scene build whose prefetch value is the given text, spliced in unquoted. It must
// therefore be valid JSON itself, though it may have the wrong shape. Each temporary stream closes
// at the end of its statement, so the files are complete before a manager reads them.
struct PrefetchFolder {
    explicit PrefetchFolder(const std::string& table) {
        std::filesystem::create_directories(tmp / "scenes");
        std::ofstream(tmp / "scenes/build.json") << R"({"scenes":["Start","Next","Other"],"prefetch":)" << table << "}";
        std::ofstream(tmp / "scenes/Start.json") << R"({"objects":[{"name":"S"}]})";
        std::ofstream(tmp / "scenes/Next.json")
            << R"({"objects":[{"name":"N","components":[{"type":"Counter"}]},{"name":"M"}]})";
        std::ofstream(tmp / "scenes/Other.json") << R"({"objects":[{"name":"O"}]})";
    }
    test::TempFolder tmp;
};

TEST(SceneManager, SceneNamedInThePrefetchTableIsPreparedAheadAndTakenByEitherLoad) {
    PrefetchFolder folder(R"({"Start":"Next"})");
    std::vector<std::string> warmed;
    // The pieces run later than this callback, so name is captured by value while the scene is
    // captured by reference and must still exist when they run.
    const int warmer = SceneManager::AddPrefetchWarmer([&](const Scene& s, std::vector<std::function<void()>>& pieces) {
        for (const char* name : {"N", "M"})
            pieces.push_back([&warmed, &s, name] { warmed.push_back(s.name() + "/" + name); });
    });
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        // Both tallies outlive a round; without the resets the second round would start from the
        // first one's totals.
        Counter::created = 0;
        warmed.clear();
        ManagedWorld w(folder.tmp.path());
        w.manager.SetPrefetch(true);
        w.manager.SetAsyncUnitsPerFrame(1);
        w.manager.SetPrefetchBudget(0);  // a piece a frame
        w.world.Step();
        ASSERT_EQ(w.world.scene().name(), "Start");
        EXPECT_TRUE(w.world.StepUntil([&] { return w.manager.Prefetched("Next"); }, 50));
        EXPECT_EQ(warmed, (std::vector<std::string>{"Next/N", "Next/M"}));
        EXPECT_EQ(Counter::created, 0);  // built, but no hook of the waiting scene has run
        EXPECT_EQ(w.world.scene().name(), "Start");
        if (async) {
            auto op = w.manager.LoadAsync("Next");
            ASSERT_NE(op, nullptr);
            w.world.Step();
            EXPECT_TRUE(op->isDone());  // only its activation was left
        } else {
            w.manager.Load("Next");
        }
        EXPECT_EQ(w.world.scene().name(), "Next");
        EXPECT_NE(w.world.scene().FindPath("M"), nullptr);
        EXPECT_EQ(Counter::created, 1);
        // Taken once: another entry into the same scene reads it again.
        EXPECT_FALSE(w.manager.Prefetched("Next"));
        // No frame is stepped between these two loads, and the second creates one more Counter,
        // taking the total from 1 to 2.
        w.manager.Load("Start");
        w.manager.Load("Next");
        EXPECT_EQ(Counter::created, 2);
    }
    // The warmer is registered statically and refers to the local vector, so it must be removed
    // before that vector goes out of scope.
    SceneManager::RemovePrefetchWarmer(warmer);
}

TEST(SceneManager, PreparedSceneIsDroppedWhenAnotherComesAndABadTableOnlyCostsTheFetchAhead) {
    {
        PrefetchFolder folder(R"({"Start":"Next"})");
        ManagedWorld w(folder.tmp.path());
        w.manager.SetPrefetch(true);
        w.world.Step();
        w.world.Step(6);  // started (or done) while Start is up
        w.manager.Load("Other");
        // "Other" has no entry in the table, so these frames have nothing new to prepare.
        w.world.Step(3);
        EXPECT_FALSE(w.manager.Prefetched("Next"));
        w.manager.Load("Next");
        EXPECT_EQ(w.world.scene().name(), "Next");
    }
    // The three tables name a target outside the build, use an array in place of an object, and
    // use a key outside the build.
    for (const char* table : {R"({"Start":"Nowhere"})", R"(["Next"])", R"({"Gone":"Next"})"}) {
        SCOPED_TRACE(table);
        PrefetchFolder folder(table);
        ManagedWorld w(folder.tmp.path());
        w.manager.SetPrefetch(true);
        // The complaint is expected before any frame is stepped.
        EXPECT_TRUE(w.world.log().ContainsPart("Build list scenes/build.json: ") &&
                    w.world.log().ContainsPart("prefetch"));
        w.world.Step(5);
        EXPECT_FALSE(w.manager.Prefetched("Next"));
        w.manager.Load("Next");
        EXPECT_EQ(w.world.scene().name(), "Next");
    }
}

}  // namespace
}  // namespace gw::scene_test
