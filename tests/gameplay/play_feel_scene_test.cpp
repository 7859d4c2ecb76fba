// What a player sees and feels around the missions in the real gameplay scene: pop-ups that stop the truck
// and take turns, hints that leave once done, the bays' lines, the complete screen's figures.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gameplay/gameplay_screens_handler.h"
#include "equipment/vehicle_equipments.h"
#include "gameplay/level_complete_message.h"
#include "gameplay/parking_point.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/sky/sky_manager.h"
#include "platform/ui/image.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_pulses.h"
#include "gameplay/waypoint_increment.h"
#include "platform/minimap/minimap_marker.h"
#include "platform/render/screen.h"
#include "platform/ui/rect_transform.h"
#include "progression/random_card_gift_generator.h"
#include "gameplay/ui_controller.h"
#include "platform/input/input_event.h"
#include "platform/physics/collider.h"
#include "platform/render/model_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/gameplay_fixture.h"

namespace gw {
namespace {

struct PlayFeel : test::GameplayScene {
    // Level 0 started and its first pop-up confirmed, the truck standing on the road.
    void Start(int level = 0) {
        ASSERT_NO_FATAL_FAILURE(LoadGameplay(
            {{"SelectedLevel", level}, {"TotalLevels", 6}, {"UnlockedLevelsCount", level + 1}}));
        Path("Canvas/LevelStartPanel/StartButton").GetComponent<Button>()->Press();
        world.RunFor(2.1);
        Ok();
        world.RunFor(1);
    }
    void Ok() { Path("Canvas/InstructionPopUp/OkButton").GetComponent<Button>()->Press(); }
    VehicleController& Truck() { return *g->vehicle[g->activeCarIndex]; }
    DrivingPedal& Pedal(const char* name) {
        return *Path(std::string("Canvas/DrivingControls/") + name).GetComponent<DrivingPedal>();
    }
    UIController& Hud() { return *g->ui; }
    bool Shown(const std::string& path) {
        GameObject* o = world.scene().FindPath(path);
        return o && o->shownInHierarchy();
    }
    void Tap(const char* pedal) {
        Pedal(pedal).Press();
        world.Step(3);
        Pedal(pedal).Release();
        world.Step(2);
    }
    GameObject& PopUp() { return *Hud().instructionPopUp; }
};

// A pop-up that opens under a moving truck brings it to an even stop and holds it there, whatever pedal or
// key is held, until OK closes it; then the held throttle drives again.
TEST_F(PlayFeel, PopUpStopsTheMovingTruckGentlyAndHoldsItUntilClosed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Pedal("Throttle").Press();
    world.RunFor(4);
    const float cruising = Truck().forwardSpeed();
    ASSERT_GT(cruising, 25.0f);
    g->currentMission().InstructionStep(1, 1, 3, 0.5);
    world.RunFor(0.6);
    ASSERT_TRUE(PopUp().shown());
    world.RunFor(0.5);
    const float after = Truck().forwardSpeed();
    EXPECT_LT(after, cruising - 2.0f);
    EXPECT_GT(after, cruising - 15.0f) << "a gentle stop, not a wall";
    world.RunFor(5);
    EXPECT_LT(Truck().speed(), 0.5f);
    // Brake and Space at a stop do not back it up either.
    Pedal("Throttle").Release();
    Pedal("Brake").Press();
    input.Push(InputEvent::KeyDown(Key::Space));
    const Vec3 stood = Truck().transform().position();
    world.RunFor(2);
    EXPECT_LT(Distance(Truck().transform().position(), stood), 0.1f);
    EXPECT_EQ(Truck().gear(), 1);
    input.Push(InputEvent::KeyUp(Key::Space));
    Pedal("Brake").Release();
    Pedal("Throttle").Press();
    world.RunFor(1);
    EXPECT_LT(Distance(Truck().transform().position(), stood), 0.1f);
    Ok();
    world.RunFor(2);
    EXPECT_FALSE(Truck().driverHold());
    EXPECT_GT(Truck().forwardSpeed(), 5.0f);
    Pedal("Throttle").Release();
}

// The camera panel and the "Camera and Lights" pop-up never stack: the one opened later waits, hidden, and
// opens once the first is closed; opening it again while it waits queues it once.
TEST_F(PlayFeel, PopUpsTakeTurnsWithTheCameraPanel) {
    ASSERT_NO_FATAL_FAILURE(Start());
    GameObject& cam = *Hud().camOptionPanel;
    Hud().OpenCamOptionPanel();
    world.Step();
    PracticeLevelScript& m = g->currentMission();
    m.InstructionStep(2, 3, 2, 0.2);
    m.StartPopUp(0.3);
    world.RunFor(1);
    EXPECT_TRUE(cam.shown());
    EXPECT_FALSE(PopUp().shown());
    EXPECT_EQ(Hud().dialogOnScreen(), &cam);
    EXPECT_EQ(Hud().dialogsWaiting(), 1);
    EXPECT_TRUE(Truck().driverHold());
    Hud().CloseCamOptionPanel();
    world.Step(2);
    EXPECT_TRUE(PopUp().shown());
    EXPECT_EQ(Hud().headingText->text, "Camera and Lights");
    EXPECT_EQ(Hud().dialogsWaiting(), 0);
    // The other way round: the camera panel asked for under the pop-up opens after OK.
    Hud().OpenCamOptionPanel();
    world.Step();
    EXPECT_FALSE(cam.shown());
    EXPECT_TRUE(PopUp().shown());
    Ok();
    world.Step(2);
    EXPECT_TRUE(cam.shown());
    EXPECT_FALSE(PopUp().shown());
    Hud().CloseCamOptionPanel();
    world.Step(2);
    EXPECT_EQ(Hud().dialogOnScreen(), nullptr);
    EXPECT_FALSE(Truck().driverHold());
    EXPECT_EQ(Exceptions(), 0);
}

// At the first junction a steer held from when the truck's nose reaches the crossing road (the turn
// instruction shows at the gate before it) takes the truck round onto the avenue at 20 to 30 km/h, on the
// tarmac and through the next gates without touching a kerb, a fence or a house.
TEST_F(PlayFeel, HeldSteerTakesTheFirstJunctionOnTheRoad) {
    for (float kmh : {20.0f, 25.0f, 30.0f}) {
        SCOPED_TRACE(kmh);
        ASSERT_NO_FATAL_FAILURE(Start());
        PracticeLevelScript& m = g->currentMission();
        VehicleController& v = Truck();
        const int knocks = v.impacts();
        float worstZ = -100;
        bool steering = false;
        const float nose = 3.6f, avenueNear = -4.5f;
        for (int i = 0; i < 60 * 25 && !m.parkingObj[0]->shown(); ++i) {
            if (m.wayPointCollector >= 2 && v.transform().position().z + nose >= avenueNear) steering = true;
            const float heading = std::remainder(v.transform().eulerAngles().y, 360.0f);
            Pedal("SteerRight").Release();
            if (steering && heading < 88) Pedal("SteerRight").Press();
            Pedal("Throttle").Release();
            Pedal("Brake").Release();
            if (v.forwardSpeed() < kmh) Pedal("Throttle").Press();
            if (v.forwardSpeed() > kmh + 3) Pedal("Brake").Press();
            world.Step();
            const Vec3 p = v.transform().position();
            if (steering) worstZ = std::max(worstZ, p.z);
        }
        for (const char* n : {"Throttle", "Brake", "SteerRight"}) Pedal(n).Release();
        EXPECT_TRUE(m.parkingObj[0]->shown()) << "through the gates on the avenue";
        EXPECT_LT(worstZ, 4.5f - 1.2f) << "the truck's side stays on the avenue";
        EXPECT_EQ(v.impacts(), knocks);
        TearDown();
    }
}

// Houses, trees, street lamps and barriers are solid: driven at one the truck stops at its face, its cab never
// inside it. Every tree, lamp, barrier, house and fence of the scene carries a solid box.
TEST_F(PlayFeel, HousesTreesAndLampsStopTheTruck) {
    struct Case {
        const char* what;
        Vec3 from;
        float face;  // the z the truck's nose must not pass, driving north
    };
    const Case cases[] = {{"House0", {-55, 0.6f, -48}, -34.0f},
                          {"Tree26", {-85, 0.6f, -40}, -25.4f},
                          {"Lamp0", {-75, 0.6f, -8}, 7.2f - 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start());
        VehicleController& v = Truck();
        v.transform().SetPosition(c.from);
        v.transform().SetRotation(Quat::Euler({0, 0, 0}));
        world.RunFor(0.5);
        const int knocks = v.impacts();
        float front = -1000;
        for (int i = 0; i < 60 * 8; ++i) {
            Pedal("Throttle").Release();
            if (v.forwardSpeed() < 15) Pedal("Throttle").Press();
            world.Step();
            front = std::max(front, v.transform().position().z + 3.6f);
        }
        Pedal("Throttle").Release();
        EXPECT_LT(front, c.face + 0.15f);
        EXPECT_GT(front, c.face - 1.0f) << "it drove up to it";
        EXPECT_GT(v.impacts(), knocks);
        TearDown();
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    int checked = 0;
    for (const char* kind : {"tree_", "street_lamp", "barrier", "house_", "fence_"}) {
        for (ModelRenderer* r : world.scene().FindAll<ModelRenderer>(true)) {
            if (r->model.find(kind) == std::string::npos) continue;
            bool solid = false;
            for (Transform* t = &r->transform(); t && !solid; t = t->parent())
                for (BoxCollider* b : t->gameObject().GetComponents<BoxCollider>()) solid = solid || !b->isTrigger;
            EXPECT_TRUE(solid) << r->gameObject().path();
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

// The first drive's hints leave once done: "Hold to drive" after a hold (a tap is not one), "Tap to steer" after
// a tap, "Press to brake" after a press (Space counts). No hint shows over a dialog or the pause screen.
TEST_F(PlayFeel, HintsLeaveOnceDoneAndNeverCoverADialog) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string hints = "Canvas/Tutorial/Hints";
    ASSERT_TRUE(Shown(hints + "/ThrottleHint"));
    g->currentMission().InstructionStep(1, 1, 3, 0);
    world.Step(2);
    ASSERT_TRUE(PopUp().shown());
    EXPECT_FALSE(Shown(hints + "/ThrottleHint")) << "under a pop-up";
    Ok();
    world.Step(2);
    EXPECT_TRUE(Shown(hints + "/ThrottleHint"));
    GameplayScreensHandler::Instance->PauseButtonPressed();
    world.Step(2);
    EXPECT_FALSE(Shown(hints + "/ThrottleHint")) << "under the pause screen";
    GameplayScreensHandler::Instance->ResumeButtonPressed();
    world.Step(2);
    EXPECT_TRUE(Shown(hints + "/ThrottleHint"));

    // Landscape and portrait: no hint's plate or arrow lies over the minimap.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        Screen::SetSize(w, h);
        world.Step();
        const Rect map = Path("Canvas/Map").GetComponent<RectTransform>()->screenRect();
        for (const char* hint : {"ThrottleHint", "SteerHint", "BrakeHint"})
            for (const char* part : {"/Plate", "/Arrow"}) {
                const Rect r = Path(hints + "/" + hint + part).GetComponent<RectTransform>()->screenRect();
                const Rect cut = r.Intersect(map);
                EXPECT_FALSE(cut.width > 0.5f && cut.height > 0.5f) << hint << part << " at " << w << "x" << h;
            }
    }
    Screen::SetSize(1280, 720);
    world.Step();
    Tap("Throttle");
    EXPECT_TRUE(Shown(hints + "/ThrottleHint")) << "a tap is no hold";
    Pedal("Throttle").Press();
    world.RunFor(0.6);
    Pedal("Throttle").Release();
    EXPECT_FALSE(Shown(hints + "/ThrottleHint"));
    world.RunFor(1.1);
    ASSERT_TRUE(Shown(hints + "/SteerHint"));
    Tap("SteerRight");
    EXPECT_FALSE(Shown(hints + "/SteerHint"));
    world.RunFor(1.1);
    ASSERT_TRUE(Shown(hints + "/BrakeHint"));
    input.Push(InputEvent::KeyDown(Key::Space));
    world.Step(2);
    input.Push(InputEvent::KeyUp(Key::Space));
    world.Step(2);
    EXPECT_FALSE(Shown(hints + "/BrakeHint"));
    EXPECT_EQ(world.scene().FindPath(hints), nullptr) << "the tutorial is done";
    EXPECT_EQ(Exceptions(), 0);
}

// The complete screen says what the level earned: its time, the coins counting up from the balance the level
// began with to the new total, and the card gift; the HUD's coin label changes the frame coins are credited.
TEST_F(PlayFeel, CompleteScreenCountsTheEarnedCoinsAndNamesTheGift) {
    struct Case {
        double seconds;
        int shown, from, to;
        const char* gift;
        const char* text;
    };
    for (const Case& c : {Case{46.7, 1000, 1000, 1250, "G", "Time: 0:46     Coins: 1000  (+250)\nCard gift: G"},
                          Case{61, 1250, 1000, 1250, "", "Time: 1:01     Coins: 1250  (+250)"},
                          Case{0, 5, 5, 5, "", "Time: 0:00     Coins: 5"},
                          Case{3600, 200, 3200, 200, "", "Time: 60:00     Coins: 200  (-3000)"}})
        EXPECT_EQ(LevelCompleteSummary::Lines(c.seconds, c.shown, c.from, c.to, c.gift), c.text);
    EXPECT_EQ(LevelCompleteSummary::TimeText(-3), "0:00");

    ASSERT_NO_FATAL_FAILURE(LoadGameplay({{"SelectedLevel", 0}, {"TotalLevels", 6}, {"UnlockedLevelsCount", 1},
                                          {"TotalCoins", 1000}}));
    auto& gen = *Path("CardScreen").GetComponent<RandomCardGiftGenerator>();
    for (RandomCardTier& tier : gen.Tiers) {
        tier.GiveProduct = tier.GiveDiamonds = false;
        tier.Coins.clear();
        tier.Coins.push_back(250);
    }
    Path("Canvas/LevelStartPanel/StartButton").GetComponent<Button>()->Press();
    world.RunFor(2.1);
    Ok();
    world.RunFor(10);
    PracticeLevelScript& m = g->currentMission();
    m.completed = true;
    world.RunFor(1.6);
    ASSERT_TRUE(PopUp().shown());
    Ok();
    world.Step(2);
    ASSERT_TRUE(Shown("CardScreen"));
    EXPECT_EQ(Hud().cashAmount->text, "1000");
    Path("CardScreen/Card1").GetComponent<Button>()->Press();
    world.Step();
    EXPECT_EQ(Hud().cashAmount->text, "1250") << "credited in this frame";
    Path("CardScreen/DoneButton").GetComponent<Button>()->Press();
    world.Step();
    ASSERT_TRUE(Shown("Screens/GameCompleteScreen/Summary"));
    const Text& summary = *Path("Screens/GameCompleteScreen/Summary").GetComponent<Text>();
    const auto& count = *Path("Screens/GameCompleteScreen/Summary").GetComponent<LevelCompleteSummary>();
    EXPECT_LT(count.shownCoins(), 1100);
    EXPECT_NE(summary.text.find("Time: 0:13"), std::string::npos) << summary.text;
    EXPECT_NE(summary.text.find("Card gift: Congratulations You Have Recieved 250 Coins"), std::string::npos)
        << summary.text;
    world.RunFor(0.6);
    EXPECT_GT(count.shownCoins(), 1050);
    EXPECT_LT(count.shownCoins(), 1250);
    world.RunFor(1);
    EXPECT_EQ(count.shownCoins(), 1250);
    EXPECT_NE(summary.text.find("Coins: 1250  (+250)"), std::string::npos) << summary.text;
    EXPECT_EQ(Exceptions(), 0);
}

// Guidance: a turn is named only once the gate before the junction is passed, chevrons then come up on the
// road at the corner, and the minimap (a fifth of the shorter side at least) makes the next gate pulse.
TEST_F(PlayFeel, TurnsAreNamedAfterTheGateBeforeThemAndMarkedOnTheRoad) {
    ASSERT_NO_FATAL_FAILURE(Start());
    PracticeLevelScript& m = g->currentMission();
    Collider& body = *Truck().gameObject().GetComponent<BoxCollider>();
    const Rect map = Path("Canvas/Map").GetComponent<RectTransform>()->screenRect();
    EXPECT_GE(std::min(map.width, map.height), std::min(Screen::width(), Screen::height()) / 5.0f);
    const char* said[] = {"Drive on to the junction", "Turn right at the junction", "Keep going straight"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameObject& gate = *m.wayPoints[i];
        GameObject& next = *m.wayPoints[i + 1];
        GameObject* chevrons = world.scene().FindPath(next.path() + "/TurnMarks/Chevrons");
        EXPECT_EQ(chevrons != nullptr, i == 1) << "only the leg with the turn has chevrons";
        gate.GetComponent<WaypointIncrement>()->OnTriggerEnter(body);
        world.Step(2);
        EXPECT_TRUE(Shown("Canvas/GuidanceText"));
        EXPECT_EQ(Path("Canvas/GuidanceText/Text").GetComponent<Text>()->text, said[i]);
        if (chevrons) {
            EXPECT_FALSE(chevrons->shownInHierarchy());
            world.RunFor(0.4);
            EXPECT_TRUE(chevrons->shownInHierarchy());
        }
        // The next gate's marker pulses on the map.
        world.Step(2);
        const GameObject* drawn = next.GetComponent<MinimapMarker>()->markerInstance();
        ASSERT_NE(drawn, nullptr);
        EXPECT_NE(drawn->GetComponent<ScaleUpDown>(), nullptr);
        world.RunFor(2.2);  // the text of one gate is hidden before the next comes up
    }
    EXPECT_EQ(Exceptions(), 0);
}

// A bay fills only while the truck's body stands inside its lines and lined up with them (either way round,
// within the heading tolerance); while it fills the bar stands on the bay beyond the truck, not across it.
TEST_F(PlayFeel, BayFillsOnlyWithTheBodyInsideItsLinesAndLinedUp) {
    struct Case {
        float lateral, along, yaw;
        bool fills;
    };
    const Case cases[] = {{0, 0, 0, true},      {0, 0, 10, true},    {0, 0, -10, true},   {0, 0, 20, false},
                          {0, 0, 180, true},    {1.0f, 0, 0, true},  {1.6f, 0, 0, false}, {0, -2.0f, 0, false},
                          {0, 0.8f, 0, true},   {-1.6f, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lateral) + " " + std::to_string(c.along) + " " + std::to_string(c.yaw));
        ASSERT_NO_FATAL_FAILURE(Start());
        PracticeLevelScript& m = g->currentMission();
        m.wayPointCollector = m.totalWayPoints;  // the route driven: the first bay comes up
        world.Step(2);
        ParkingPoint& bay = *m.parkingPoint[0];
        ASSERT_TRUE(bay.gameObject().shownInHierarchy());
        VehicleController& v = Truck();
        const Transform& t = bay.transform();
        v.transform().SetPosition(t.TransformPoint({c.lateral, 0.6f, c.along}));
        v.transform().SetRotation(t.rotation() * Quat::Euler({0, c.yaw, 0}));
        world.Step(3);
        bay.OnTriggerEnter(*g->EquipmentsOf(0).vehicleCollider[0]);
        world.Step(15);
        const float fill = Hud().parkingImage->fillAmount;
        EXPECT_EQ(fill > 0, c.fills) << fill;
        EXPECT_EQ(bay.Holds(v), c.fills);
        if (c.fills && c.lateral == 0 && c.along == 0 && c.yaw == 0) {
            world.RunFor(1);  // the chase camera catches up with the placed truck
            const Rect bar = Hud().parkingImage->gameObject().GetComponent<RectTransform>()->screenRect();
            for (float along : {-3.6f, 0.0f, 3.6f}) {
                const Vec3 top = Camera::main()->WorldToScreenPoint(v.transform().TransformPoint({0, 2.8f, along}));
                EXPECT_GT(bar.y, top.y) << "above the truck's top on screen, at " << along;
            }
        }
        TearDown();
    }
}

// A level started after dark has its headlights on and its street lamps lit; by day neither.
TEST_F(PlayFeel, AfterDarkTheHeadlightsComeOnAndTheStreetLampsLight) {
    for (float hour : {21.0f, 12.0f}) {
        SCOPED_TRACE(hour);
        ASSERT_NO_FATAL_FAILURE(LoadGameplay({{"SelectedLevel", 1}, {"TotalLevels", 6}, {"UnlockedLevelsCount", 2}}));
        g->skyManager->timeOfDay = hour;
        world.Step(2);
        const bool night = hour > 20;
        EXPECT_FALSE(Truck().headlightsOn) << "not before the level starts";
        Path("Canvas/LevelStartPanel/StartButton").GetComponent<Button>()->Press();
        world.Step(2);
        EXPECT_EQ(Truck().headlightsOn, night);
        int lamps = 0, lit = 0;
        for (PointLight* bulb : world.scene().FindAll<PointLight>(true)) {
            ++lamps;
            lit += bulb->gameObject().shownInHierarchy() ? 1 : 0;
        }
        EXPECT_GE(lamps, 6);
        EXPECT_EQ(lit, night ? lamps : 0);
        TearDown();
    }
}

}  // namespace
}  // namespace gw
