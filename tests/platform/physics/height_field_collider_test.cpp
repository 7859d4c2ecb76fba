// Dug ground as Bullet sees it: the collider is the drawn surface, changes are felt without a rebuild,
// and what rests on the ground moves when the ground under it does.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/height_field.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct GroundFixture : ::testing::Test {
    test::TestWorld world{0.02};
    PhysicsWorld physics{world.engine()};
    GameObject& ground = world.Create("Ground");
    HeightField& field = ground.AddComponent<HeightField>();

    GroundFixture() {
        field.columns = 41;
        field.rows = 33;
        field.Reset();
        // Placed and turned on the site, as a dig area is.
        ground.transform().SetPosition({10, 2, -5});
        ground.transform().SetEulerAngles({0, 30, 0});
        ground.AddComponent<HeightFieldCollider>();
        field.Dig(3, 3, 0.8f, 1.0, -1.5f);
        field.Deposit(7, 5, 0.9f, 2.0);  // poured wide: flat on top
        while (field.Settle(35) > 1e-4f) {
        }
        world.Step();
    }
    // The world height of the drawn surface at local (x, z), and what a ray from above finds there.
    float Drawn(float x, float z) const {
        return ground.transform().TransformPoint({x, *field.SurfaceAt(x, z), z}).y;
    }
    bool Felt(float x, float z, float& y) {
        Vec3 above = ground.transform().TransformPoint({x, 10, z});
        RaycastHit hit;
        if (!Physics::Raycast(above, -Vec3::Up(), 50, hit)) return false;
        y = hit.point.y;
        return hit.collider->gameObject().name() == "Ground";
    }
};

TEST_F(GroundFixture, ColliderIsTheDrawnSurfaceAndFollowsItInPlace) {
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int sampled = 0;
        for (float z = 0.13f; z < 8; z += 0.61f)
            for (float x = 0.07f; x < 10; x += 0.53f) {
                float felt = 0;
                ASSERT_TRUE(Felt(x, z, felt)) << x << ", " << z;
                EXPECT_NEAR(felt, Drawn(x, z), 0.01f) << x << ", " << z;
                ++sampled;
            }
        EXPECT_GT(sampled, 150);
    };
    check("dug and heaped");
    ASSERT_LT(Drawn(3, 3), 1.7f);   // the pit is there
    ASSERT_GT(Drawn(7, 5), 2.4f);   // and the heap
    const int colliders = physics.colliderCount();
    field.Dig(7, 5, 0.6f, 0.8, -1.5f);
    field.Deposit(3, 3, 0.6f, 0.8);
    check("changed in place");
    EXPECT_EQ(physics.colliderCount(), colliders);
    // Resized: the samples move, the collider is built again over them.
    field.columns = 21;
    field.Reset();
    world.Step();
    float felt = 0;
    ASSERT_TRUE(Felt(4, 4, felt));
    EXPECT_NEAR(felt, 2.0f, 0.01f);
    EXPECT_FALSE(Felt(6, 4, felt));  // beyond the smaller grid
}

TEST_F(GroundFixture, WhatRestsOnTheGroundStaysOnTheHeapAndFollowsADig) {
    GameObject& crate = world.Create("Crate");
    crate.transform().SetPosition(ground.transform().TransformPoint({7, *field.SurfaceAt(7, 5) + 0.35f, 5}));
    crate.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
    crate.AddComponent<Rigidbody>().mass = 50;
    world.RunFor(4);
    const Vec3 local = ground.transform().InverseTransformPoint(crate.transform().position());
    // At rest on the heap (not through it, not slid off to the flat).
    EXPECT_GT(local.y, 0.5f);
    EXPECT_LT(crate.GetComponent<Rigidbody>()->velocity().length(), 0.05f);
    EXPECT_NEAR(local.y, *field.SurfaceAt(local.x, local.z), 0.6f);
    // Asleep by now; digging the heap away from under it wakes it and it comes down.
    const float before = crate.transform().position().y;
    EXPECT_NEAR(field.Dig(local.x, local.z, 1.2f, 1.2, -1.5f), 1.2, 1e-6);
    world.RunFor(2);
    EXPECT_LT(crate.transform().position().y, before - 0.2f);
}

}  // namespace
}  // namespace gw
