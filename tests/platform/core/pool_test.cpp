#include "platform/core/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/log.h"

#include "support/needs.h"
#include "support/test_world.h"

namespace gw {
namespace {

using detail::Pool;

// Turns a pointer into a number, so that distances between separate allocations and remainders by
// an alignment can be worked out with plain arithmetic.
std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(Pool, ObjectsOfOneSizeLieInARowAndAFreedSlotIsTakenFirst) {
    const std::size_t before = detail::StatsOf(Pool::Routines).live;
    std::vector<void*> made;
    for (int i = 0; i < 3000; ++i)
        made.push_back(detail::PoolAllocate(Pool::Routines, 72));  // past one block
    std::size_t inRow = 0;
    for (std::size_t i = 1; i < made.size(); ++i)
        if (Address(made[i]) == Address(made[i - 1]) + 80) ++inRow;
    EXPECT_GE(inRow, made.size() - 4);  // only block changes break the row
    EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before + made.size());

    // The lowest free slot goes first, so a scene made after another reuses its memory in order. Sanitizer
    // builds hold freed slots back instead: the next objects get fresh ones.
    detail::PoolFree(Pool::Routines, made[2000], 72);
    detail::PoolFree(Pool::Routines, made[10], 72);
    void* again = detail::PoolAllocate(Pool::Routines, 72);
    void* next = detail::PoolAllocate(Pool::Routines, 72);
    if (detail::kQuarantineSlots == 0) {
        EXPECT_EQ(again, made[10]);
        EXPECT_EQ(next, made[2000]);
    } else {
        EXPECT_NE(again, made[10]);
        EXPECT_NE(next, made[2000]);
        EXPECT_NE(again, made[2000]);
        EXPECT_NE(next, made[10]);
    }
    made[10] = again;
    made[2000] = next;
    for (void* p : made) detail::PoolFree(Pool::Routines, p, 72);
    EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before);
}

// A freed slot held back from reuse stays poisoned, so the sanitizer reports a write through a dangling
// pointer instead of the write changing whichever object got the slot next. Once enough other slots have
// been freed after it, it is handed out again.
TEST(PoolFaults, AFreedSlotIsHeldBackPoisonedForAWhile) {
    if (detail::kQuarantineSlots == 0) GTEST_SKIP() << "only sanitizer builds hold freed slots back";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* dangling = static_cast<int*>(detail::PoolAllocate(Pool::Behaviours, 48));
    detail::PoolFree(Pool::Behaviours, dangling, 48);
    volatile int* write = dangling;
    EXPECT_DEATH(*write = 7, "use-after-poison");
    std::vector<void*> made;
    bool reused = false;
    for (std::size_t i = 0; i <= detail::kQuarantineSlots && !reused; ++i) {
        void* p = detail::PoolAllocate(Pool::Behaviours, 48);
        reused = p == dangling;
        made.push_back(p);
        detail::PoolFree(Pool::Behaviours, p, 48);
    }
    EXPECT_TRUE(reused) << "after " << made.size() << " more frees";
}

// A second free of a slot is caught in every build, and the counts stay right: the old code wrapped the live
// count round to 2^64-1.
TEST(PoolFaults, ASecondFreeIsCaughtAndLeavesTheCountsAlone) {
    const std::size_t before = detail::StatsOf(Pool::Routines).live;
    void* p = detail::PoolAllocate(Pool::Routines, 40);
    void* other = detail::PoolAllocate(Pool::Routines, 40);
    detail::PoolFree(Pool::Routines, p, 40);
    if (detail::kQuarantineSlots > 0) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(detail::PoolFree(Pool::Routines, p, 40), "Pool Routines: the 40-byte object at .* is freed twice");
        EXPECT_DEATH(detail::PoolFree(Pool::Routines, static_cast<char*>(other) + 8, 40), "never handed out");
    } else {
        LogCapture log;
        detail::PoolFree(Pool::Routines, p, 40);
        detail::PoolFree(Pool::Routines, static_cast<char*>(other) + 8, 40);
        EXPECT_TRUE(log.ContainsPart("is freed twice; the second free is ignored"));
        EXPECT_TRUE(log.ContainsPart("was never handed out by it"));
        EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before + 1);
        // The slot is handed out once, not twice.
        void* a = detail::PoolAllocate(Pool::Routines, 40);
        void* b = detail::PoolAllocate(Pool::Routines, 40);
        EXPECT_NE(a, b);
        detail::PoolFree(Pool::Routines, a, 40);
        detail::PoolFree(Pool::Routines, b, 40);
    }
    detail::PoolFree(Pool::Routines, other, 40);
    EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before);
}

// Pooled objects are out of LeakSanitizer's reach: sanitizer builds name those still live at exit.
TEST(PoolFaults, ObjectsStillLiveAtExitAreNamed) {
    if (detail::kQuarantineSlots == 0) GTEST_SKIP() << "only sanitizer builds report at exit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            detail::PoolAllocate(Pool::Objects, 200);
            std::exit(0);
        },
        [](int) { return true; }, "Pool Objects: 1 objects still live at exit:\n  208-byte slot at ");
}

TEST(Pool, EverySizeHoldsItsBytesAndLargeOnesUseTheHeap) {
    const std::size_t before = detail::StatsOf(Pool::Routines).live;
    struct Case {
        std::size_t size;
        bool pooled;
    };
    // The sizes sit on both sides of the edges: 16 and 17 around one alignment step, kPooledBytes
    // and one more around the pool's limit.
    for (const Case c : {Case{1, true},
                         {16, true},
                         {17, true},
                         {64, true},
                         {200, true},
                         {detail::kPooledBytes, true},
                         {detail::kPooledBytes + 1, false},
                         {100000, false}}) {
        std::vector<unsigned char*> made;
        for (int i = 0; i < 20; ++i) {
            auto* p = static_cast<unsigned char*>(detail::PoolAllocate(Pool::Routines, c.size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Address(p) % 16, 0u) << c.size;
            // Fills the whole requested size with the block's own number. If two blocks
            // overlapped, a later fill would change the first or last byte checked below, which is
            // why checking waits until all twenty are written.
            std::memset(p, i, c.size);
            made.push_back(p);
        }
        for (int i = 0; i < 20; ++i) {
            const unsigned char* p = made[static_cast<std::size_t>(i)];
            EXPECT_EQ(p[0], i) << c.size;
            EXPECT_EQ(p[c.size - 1], i) << c.size;
        }
        // Heap blocks are not counted, so the count grows by 20 for a pooled size and by 0 for a
        // larger one.
        EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before + (c.pooled ? 20u : 0u)) << c.size;
        for (unsigned char* p : made) detail::PoolFree(Pool::Routines, p, c.size);
        EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before) << c.size;
    }
}

class Small : public Behaviour {};
class Big : public Behaviour {
public:
    // Makes the object too large for a pool slot; the test writes the last byte, index 2999.
    char bytes[3000] = {};
};
class Aligned : public Behaviour {
public:
    // Asks for a stricter alignment than the 16 bytes checked for plain allocations.
    alignas(128) float lane[32] = {};
};

TEST(Pool, BehavioursComeFromTheirPoolAndGoBackWhenDestroyed) {
    test::TestWorld world;
    const std::size_t before = detail::StatsOf(Pool::Behaviours).live;
    auto& g = world.Create("G");
    auto& small = g.AddComponent<Small>();
    g.AddComponent<Big>().bytes[2999] = 1;
    auto& aligned = g.AddComponent<Aligned>();
    EXPECT_EQ(Address(&aligned) % 128, 0u);
    EXPECT_EQ(detail::StatsOf(Pool::Behaviours).live, before + 1);  // the big and aligned ones use the heap
    Small& second = world.Create("H").AddComponent<Small>();
    EXPECT_NE(&second, &small);
    world.scene().Destroy(&g);
    world.scene().Destroy(&second);
    // A frame runs before the count is read, so the check holds whether Destroy frees at once or
    // later in the frame.
    world.Step();
    EXPECT_EQ(detail::StatsOf(Pool::Behaviours).live, before);
}

// Game objects and the life tokens of objects and components come from their own pools; a token stays
// while a link holds it, after its object is gone.
TEST(Pool, ObjectsAndLifeTokensComeFromTheirPoolsAndGoBack) {
    {
        test::TestWorld warm;  // the first component of the process also makes the engine's own statics
        warm.Add<Small>("Warm");
    }
    test::TestWorld world;
    const std::size_t objects = detail::StatsOf(Pool::Objects).live;
    const std::size_t tokens = detail::StatsOf(Pool::Tokens).live;
    auto& g = world.Create("G");
    g.AddComponent<Small>();
    world.Create("H");
    world.Step();  // the queued start lets go of its token
    EXPECT_EQ(detail::StatsOf(Pool::Objects).live, objects + 2);
    // Three tokens: one each for G, H and the Small on G.
    EXPECT_EQ(detail::StatsOf(Pool::Tokens).live, tokens + 3);
    Link<GameObject> held(&g);
    // Replacing the scene destroys G and H. The link then reads as empty, yet it still holds G's
    // token, so one token stays until Reset.
    world.engine().ActivateScene(std::make_unique<Scene>("Next"));
    EXPECT_FALSE(held);
    EXPECT_EQ(detail::StatsOf(Pool::Objects).live, objects);
    EXPECT_EQ(detail::StatsOf(Pool::Tokens).live, tokens + 1);
    held.Reset();
    EXPECT_EQ(detail::StatsOf(Pool::Tokens).live, tokens);
}

}  // namespace
}  // namespace gw
