// The diggable ground's grid: its surface, and soil moved by digging, dropping and sliding.
#include "platform/core/height_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "support/test_world.h"

namespace gw {
namespace {

struct FieldFixture : ::testing::Test {
    test::TestWorld world;
    HeightField& field = Make(33, 33);

    HeightField& Make(int columns, int rows, float cell = 0.25f) {
        auto& f = world.Create("Ground").AddComponent<HeightField>();
        f.columns = columns;
        f.rows = rows;
        f.cellSize = cell;
        f.Reset();
        return f;
    }
};

TEST_F(FieldFixture, SurfaceLiesOnTheTwoTrianglesOfEachSquare) {
    field.SetHeight(4, 4, 1.0f);
    const float c = field.cell();
    EXPECT_FLOAT_EQ(*field.SurfaceAt(4 * c, 4 * c), 1.0f);
    // On the split line from (5, 4) to (4, 5) and beyond it the far corner counts, not (4, 4).
    EXPECT_NEAR(*field.SurfaceAt(4.25f * c, 4.25f * c), 0.5f, 1e-5);
    EXPECT_NEAR(*field.SurfaceAt(4.5f * c, 4.5f * c), 0.0f, 1e-5);
    EXPECT_NEAR(*field.SurfaceAt(3.75f * c, 3.75f * c), 0.5f, 1e-5);
    EXPECT_NEAR(*field.SurfaceAt(3.5f * c, 3.5f * c), 0.0f, 1e-5);  // the far triangle of square (3, 3)
    EXPECT_FALSE(field.SurfaceAt(-0.01f, 1));
    EXPECT_FALSE(field.SurfaceAt(1, 32 * c + 0.01f));
    EXPECT_TRUE(field.SurfaceAt(32 * c, 32 * c));
    // Heights stay inside the collider's bounds; a bad number changes nothing.
    field.SetHeight(2, 2, 100);
    EXPECT_FLOAT_EQ(field.Height(2, 2), field.highest);
    field.SetHeight(2, 2, std::nanf(""));
    EXPECT_FLOAT_EQ(field.Height(2, 2), field.highest);
    EXPECT_GT(field.NormalAt(3, 2).x, 0.5f);  // leaning away from the raised sample
}

TEST_F(FieldFixture, DiggingDroppingAndSlidingKeepTheVolume) {
    HeightField& field = Make(49, 49);  // 12 m: the pit round (3, 3), the heap round (9, 9)
    auto Steepest = [&] {
        float worst = 0;
        const float c = field.cell();
        for (int j = 0; j < field.sampleRows(); ++j)
            for (int i = 0; i < field.sampleColumns(); ++i)
                for (auto [di, dj] : {std::pair{1, 0}, {0, 1}, {1, 1}, {-1, 1}}) {
                    if (!field.Inside(i + di, j + dj)) continue;
                    const float run = c * std::sqrt(static_cast<float>(di * di + dj * dj));
                    const float rise = std::fabs(field.Height(i, j) - field.Height(i + di, j + dj));
                    worst = std::max(worst, std::atan(rise / run) / kDeg2Rad);
                }
        return worst;
    };
    const double start = field.VolumeAbove(0);
    EXPECT_NEAR(start, 0, 1e-9);
    double pit = 0;
    for (int load = 0; load < 8; ++load) pit += field.Dig(2.7f + 0.1f * load, 3.0f, 0.5f, 0.3, -1.2f);
    EXPECT_NEAR(pit, 2.4, 1e-6);  // the floor is reached, so the bowl widens and still gives it all
    EXPECT_NEAR(field.VolumeAbove(0), -pit, 1e-4);
    for (int j = 0; j < field.sampleRows(); ++j)
        for (int i = 0; i < field.sampleColumns(); ++i) ASSERT_GE(field.Height(i, j), -1.2f - 1e-5f);
    double heap = field.Deposit(9.0f, 9.0f, 0.3f, pit);
    EXPECT_NEAR(heap, pit, 1e-6);
    EXPECT_NEAR(field.VolumeAbove(0), 0, 1e-4);
    int passes = 0;
    while (field.Settle(35) > 1e-5f && passes < 2000) ++passes;
    EXPECT_LT(passes, 2000);
    EXPECT_NEAR(field.VolumeAbove(0), 0, 1e-4);
    EXPECT_LE(Steepest(), 35.5f);
    // A heap, not a flat layer: about as high as a 35-degree cone of that volume (0.4 of its radius).
    EXPECT_GT(*field.SurfaceAt(9.0f, 9.0f), 0.6f);
    // The border row never moves.
    for (int i = 0; i < field.sampleColumns(); ++i) EXPECT_FLOAT_EQ(field.Height(i, 0), 0);
}

TEST_F(FieldFixture, ChangesAreCountedAndBounded) {
    const auto before = field.revision();
    field.ClearChanged();
    EXPECT_TRUE(field.changed().empty());
    field.Dig(2, 2, 0.3f, 0.05, -1);
    EXPECT_GT(field.revision(), before);
    HeightField::Region r = field.changed();
    EXPECT_FALSE(r.empty());
    EXPECT_GE(r.i0, 1);
    EXPECT_LE(r.i1, 12);
    // A throw off the edge lands on the nearest inside samples.
    field.ClearChanged();
    EXPECT_NEAR(field.Deposit(-50, 4, 0.2f, 0.1), 0.1, 1e-6);
    EXPECT_EQ(field.changed().i0, 1);
    // A fresh bank: its border row at the edge height, its middle at the base, nothing added yet.
    field.baseHeight = 1.5f;
    field.edgeHeight = 0.1f;
    field.skirt = 1.0f;
    field.Reset();
    EXPECT_FLOAT_EQ(field.Height(0, 7), 0.1f);
    EXPECT_FLOAT_EQ(field.Height(2, 7), 0.1f + 1.4f * 0.5f);
    EXPECT_FLOAT_EQ(field.Height(16, 16), 1.5f);
    EXPECT_DOUBLE_EQ(field.VolumeAdded(), 0);
    field.Dig(4, 4, 0.5f, 0.2, 0);
    EXPECT_NEAR(field.VolumeAdded(), -0.2, 1e-6);
    EXPECT_FLOAT_EQ(field.FreshHeight(16, 16), 1.5f);
    // Sizes outside the limits are brought inside them, with a clear message.
    HeightField& tiny = Make(1, 5000);
    EXPECT_EQ(tiny.sampleColumns(), 2);
    EXPECT_EQ(tiny.sampleRows(), 1025);
    EXPECT_TRUE(world.log().ContainsPart("outside 2..1025"));
}

}  // namespace
}  // namespace gw
