#pragma once
// A level's mission script. Other parts report progress by setting its public flags and counters; once per
// frame the script reacts to what it finds, in a fixed order, and leads the player to the next task.
#include <cstdint>
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/reflect.h"

namespace gw {

class Animator;
class GamePlayController;
class ParkingPoint;
class UIController;

// The body lines of one instruction pop-up, in display order.
struct Instructions {
    Array<std::string> instruction;
};
REGISTER_RECORD(Instructions, instruction)

class PracticeLevelScript : public Behaviour {
public:
    Array<std::string> heading;
    Array<Instructions> instructionText;
    Array<Link<ParkingPoint>> parkingPoint;
    Array<Link<GameObject>> parkingObj;
    bool parked = false;
    bool reversed = false;
    bool resetPopUp = false;
    bool once = false;
    bool turnOnLightInstruction = false;
    bool turnLightOnPanel = false;
    bool startTutorial = false;
    bool completed = false;
    bool enteredVehicleDealer = false;
    bool switchVehicle = false;
    bool backHoeActivated = false;
    bool hooked = false;
    bool unHooked = false;
    bool pipePurchased = false;
    bool loaded = false;
    int32_t taskCount = 0;
    int time = 0;  // the level's clock time in minutes
    int wayPointCollector = 0;
    Array<Link<GameObject>> wayPoints;
    int totalWayPoints = 0;
    Link<Transform> startingPosition;
    Link<Animator> cameraAnim;
    Link<Transform> cameraLastPos;
    Link<Transform> backHoePositionOnConstructionSite;
    Link<GameObject> cameraOnPurchasingBackHoe;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    // Heading k and the first n lines of body k on the HUD's pop-up (the pop-up is opened separately).
    void SetHeading(int k);
    void SetBody(int k, int lines);
    // Heading h, body k with n lines, then the pop-up routine with delay d.
    void InstructionStep(int h, int k, int n, double d);
    void StartPopUp(double delay);
    void StartTaskComplete(double delay);

    // The level clock as the HUD shows it: 510 minutes read "8 h 30 m".
    static std::string LevelTimeText(int minutes);
    // The text of body k with n lines, as the pop-up shows it.
    std::string BodyText(int k, int lines) const;

    // Shows the fly-over camera and starts its clip; its distance from cameraLastPos.
    void ShowFlyOver();
    float FlyOverDistance() const;

private:
    Routine PopUpRoutine(double delay);
    Routine TaskCompleteRoutine(double delay);

    // What every frame step reads, fetched once at the start of the frame.
    struct FrameContext {
        GamePlayController& g;
        UIController& ui;
        int level;
    };
    // One reaction of OnFrame and the levels in which it can act; the table (in the .cpp) fixes the order.
    struct FrameStep {
        std::uint32_t levels;  // a bit per level number, or kAnyLevel
        void (PracticeLevelScript::*run)(const FrameContext&);
    };
    static constexpr std::uint32_t kAnyLevel = ~0u;
    static const FrameStep kFrameSteps[];
    void RouteComplete(const FrameContext& at);
    void ApproachFirstBay(const FrameContext& at);
    void ResetPopUp(const FrameContext& at);
    void ParkedNoseIn(const FrameContext& at);
    void ReversedIn(const FrameContext& at);
    void LightTask(const FrameContext& at);
    void StageComplete(const FrameContext& at);
    void AtDealerOrStore(const FrameContext& at);
    void MachineBoughtOrPipeLaid(const FrameContext& at);
    void BoughtMachineEntered(const FrameContext& at);
    void PipeHooked(const FrameContext& at);
    void PipeInTrench(const FrameContext& at);
    void OtherVehicleEntered(const FrameContext& at);
    void PipeLoadBought(const FrameContext& at);
    void CraneLoaded(const FrameContext& at);

    bool op = false;
};

}  // namespace gw
