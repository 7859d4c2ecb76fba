/*
 * Handles the HUD's buttons by showing and hiding panels and by writing to the current mission's
 * flags and counters, which the mission script reacts to in its own frame. StartGame sets the time
 * scale to 1 and brings up the first instruction after a delay. OkButton then closes each pop-up
 * and either lets the level run on or hands a completed one over to the complete screen. Purchase
 * only stores the product and opens a pop-up.
 */
#include "gameplay/ui_controller.h"

#include "gameplay/game_play_controller.h"
#include "gameplay/gameplay_screens_handler.h"
#include "gameplay/mission_hud.h"
#include "gameplay/practice_level_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {
GamePlayController& G() {
    return GamePlayController::instance();
}
}  // namespace

void UIController::OnStart() {
    cashAmount->SetText(std::to_string(PlayerState::GetInt("TotalCoins")));
}

void UIController::OnFrame() {
    // The flag stays set until the first routine ends, so a routine starts in every frame of that second.
    if (G().deactiveText) StartRoutine(TextHide());
}

Routine UIController::TextHide() {
    co_await Wait(1);
    textObj->Hide();
    // Clearing the flag is what stops OnFrame from starting more of these routines.
    G().deactiveText = false;
}

Routine UIController::FirstInstruction() {
    co_await Wait(2);
    instructionPopUp->Show();
}

void UIController::StartGame() {
    levelStartPanel->Hide();
    Time::SetTimeScale(1);
    StartRoutine(FirstInstruction());
}

// Closes the pop-up, then acts on the mission's flags. The order matters for the map: it is shown
// first and hidden again when startTutorial is set.
void UIController::OkButton() {
    GamePlayController& g = G();
    instructionPopUp->Hide();
    g.map->Show();
    for (auto& link : g.vehicle) {
        VehicleController& v = *link;
        if (!v.gameObject().shown()) continue;
        // Level 4 is left out, so OK releases no vehicle there.
        if (g.levelNo != 4) mission::Release(v);
    }
    PracticeLevelScript& m = g.currentMission();
    if (m.startTutorial) {
        lightButton->gameObject().Show();
        g.map->Hide();
        m.turnLightOnPanel = true;
    }
    if (m.completed) {
        // Cleared before the screen opens, so one completion opens it once.
        m.completed = false;
        // The complete screen (or the card screen before it) stays up; its Next button loads the next level.
        // Pop-ups still pending from the frames the stage waited for OK would open behind it.
        m.StopAllRoutines();
        GameplayScreensHandler::LevelDidCompleted();
        return;  // the screen keeps the game slowed
    }
    Time::SetTimeScale(1);
}

// Unlike ClosePurchasePanel, this also brings the map back.
void UIController::NoButton() {
    for (auto& p : purchasePopUp)
        if (p->shown()) p->Hide();
    G().map->Show();
}

void UIController::ClosePurchasePanel() {
    for (auto& p : purchasePopUp)
        if (p->shown()) p->Hide();
}

// Does nothing outside levels 2 and 5. In level 2 id is also an index into vehicle, so it must lie
// within that list, and a machine already shown is not offered again. In level 5 id is only
// stored.
void UIController::Purchase(int id) {
    GamePlayController& g = G();
    if (g.levelNo == 5) {
        log::Info("level: {}", levelNo->text);
        productId = id;
        purchasePopUp[1]->Show();
    } else if (g.levelNo == 2) {
        if (g.vehicle[id]->gameObject().shown()) return;
        productId = id;
        purchasePopUp[0]->Show();
    }
}

void UIController::OpenCamOptionPanel() {
    log::Info("camera panel");
    G().map->Hide();
    switchCameraInstructionPanel->Hide();
    parkingImage->gameObject().Hide();
    camOptionPanel->Show();
}

void UIController::CloseCamOptionPanel() {
    GamePlayController& g = G();
    camOptionPanel->Hide();
    g.map->Show();
    PracticeLevelScript& m = g.currentMission();
    // Closing the panel completes task 1, so taskCount goes from 1 to 2. At any other count it
    // stays, so using the panel again later skips no task.
    if (m.taskCount == 1) m.taskCount += 1;
}

// After either switch one of the first two gameControls is shown and the other hidden. This one
// hides only button 0, the switch back hides both buttons.
void UIController::SwitchToVehicleControlFunction() {
    gameControls[0]->Hide();
    gameControls[1]->Show();
    vehicleSwitchControlButton[0]->gameObject().Hide();
}

void UIController::SwitchToVehicleMoveControlFunction() {
    gameControls[1]->Hide();
    gameControls[0]->Show();
    vehicleSwitchControlButton[1]->gameObject().Hide();
    vehicleSwitchControlButton[0]->gameObject().Hide();
}

void UIController::CloseVehicleStore() {
    for (auto& store : G().vehicleStore)
        if (store && store->shown()) store->Hide();
}

REGISTER_COMPONENT(UIController, instructionPopUp, headingText, instructionText, parkingImage,
                   taskCompletedObj, taskCompletedText, barImage, turnOnLightPanel,
                   switchCameraInstructionPanel, camOptionPanel, levelTime, accountBalance, levelNo,
                   levelStartPanel, lightButton, cameraButton, textObj, vechicleDealerLocationTextObj,
                   storeButton, cashAmount, purchasePopUp, vehicleSwitchButton, vehicleSwitchPanel,
                   gameControls, locationText, productId, vehicleSwitchControlButton, pausePanel);
REGISTER_METHODS(UIController, StartGame, OkButton, NoButton, ClosePurchasePanel, Purchase,
                 OpenCamOptionPanel, CloseCamOptionPanel, SwitchToVehicleControlFunction,
                 SwitchToVehicleMoveControlFunction, CloseVehicleStore);

}  // namespace gw
