/*
 * Checks that the pools hand out, reuse and count memory, first through direct calls and then
 * through the objects, components and life tokens of a test world. The direct tests pass the same
 * pool and size to the free call as to the allocation. The pools belong to the process, not to a
 * test, so each test reads the live count first and compares later counts with that start. The
 * closing checks expect the count to return to it.
 */
#include "platform/core/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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
    // A request of 72 bytes takes an 80-byte slot, the next multiple of 16. The 3000 slots make
    // 2999 neighbouring pairs and at least 2996 must lie 80 apart, so three breaks are allowed.
    std::size_t inRow = 0;
    for (std::size_t i = 1; i < made.size(); ++i)
        if (Address(made[i]) == Address(made[i - 1]) + 80) ++inRow;
    EXPECT_GE(inRow, made.size() - 4);  // only block changes break the row
    EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before + made.size());

    // The lowest free slot goes first, so a scene made after another reuses its memory in order.
    detail::PoolFree(Pool::Routines, made[2000], 72);
    detail::PoolFree(Pool::Routines, made[10], 72);
    void* again = detail::PoolAllocate(Pool::Routines, 72);
    void* next = detail::PoolAllocate(Pool::Routines, 72);
    EXPECT_EQ(again, made[10]);
    EXPECT_EQ(next, made[2000]);
    // Both pointers go back into the list, so the closing loop frees each slot exactly once.
    made[10] = again;
    made[2000] = next;
    for (void* p : made) detail::PoolFree(Pool::Routines, p, 72);
    EXPECT_EQ(detail::StatsOf(Pool::Routines).live, before);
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
