/*
 * Steps two loading screen components through a test world: a selector that leaves one of several
 * tagged icons visible, and a fade that moves the alpha of a CanvasGroup. Both work while the
 * world runs, so the checks follow Step or RunFor.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "shell/hdk_ui_fade.h"
#include "shell/loading_animation_selector.h"
#include "support/test_world.h"

namespace gw {
namespace {

TEST(LoadingAnimationSelector, ShowsOnlyTheChosenIconAndComplainsUntilFinalized) {
    test::TestWorld world;
    GameObject& parent = world.Create("Icons");
    auto& selector = parent.AddComponent<LoadingAnimationSelector>();
    selector.LoadedAnimationIndex = 1;
    std::vector<GameObject*> icons;
    for (const char* name : {"Gear", "Cone", "Truck"}) {
        GameObject& icon = world.Create(name, &parent.transform());
        icon.SetTag("AnimatedIcon");
        icons.push_back(&icon);
    }
    GameObject& plain = world.Create("Frame", &parent.transform());
    plain.Hide();
    world.Step(3);
    EXPECT_FALSE(icons[0]->shown());
    EXPECT_TRUE(icons[1]->shown());
    EXPECT_FALSE(icons[2]->shown());
    EXPECT_FALSE(plain.shown());  // untagged children are left alone
    EXPECT_EQ(selector.names, (Array<std::string>{"Gear", "Cone", "Truck"}));
    // One complaint for each of the three steps. The same count further down shows that Finalize
    // ends them.
    EXPECT_EQ(world.log().Count("Havent Finalized Loading Screen Animation Yet !!"), 3);

    selector.Finalize();
    world.Step(3);
    EXPECT_EQ(selector.GetLength(), 1);
    // Finalize removes Gear and Truck for good. The chosen Cone and the untagged Frame remain.
    ASSERT_EQ(parent.transform().childCount(), 2);
    EXPECT_EQ(parent.transform().GetChild(0)->gameObject().name(), "Cone");
    EXPECT_EQ(world.log().Count("Havent Finalized Loading Screen Animation Yet !!"), 3);
}

TEST(HDK_UIFade, FadesAtOneAndAHalfPerSecondAndKeepsItsFlags) {
    test::TestWorld world(0.05);
    GameObject& panel = world.Create("Panel");
    auto& group = panel.AddComponent<CanvasGroup>();
    group.alpha = 0;
    auto& fade = panel.AddComponent<HDK_UIFade>();
    fade.FadeIn();
    world.Step();  // start, then the first step
    // Nine more steps of 0.05 s make ten in all: 10 * 0.05 * 1.5 = 0.75.
    world.RunFor(0.45);
    EXPECT_NEAR(group.alpha, 0.75f, 1e-4);
    // Unlimited, the alpha would reach 1.5 here, so this also checks that it stops at 1.
    world.RunFor(0.5);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(fade.TextIn);
    fade.FadeOut();
    EXPECT_FALSE(fade.TextIn);
    world.RunFor(1);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_TRUE(fade.TextOut);
}

}  // namespace
}  // namespace gw
