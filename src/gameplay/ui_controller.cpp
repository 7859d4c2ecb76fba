/*
 * Runs the gameplay HUD: the coin label, the level clock, the button handlers and the turns its
 * dialogs take. Handlers and other code open a dialog simply by showing it. After each frame
 * TakeDialogTurns looks at what is up, keeps one dialog, hides and queues the others, and opens
 * the next when the screen is free. The outcome decides whether the hints show and the vehicles
 * are held. StartGame starts the clock and leads to the first instruction, and OkButton hands
 * control back to the mission or ends the level.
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
#include "platform/sky/sky_manager.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {
// Daylight under which a level starts with its headlights on: dusk, when the street lamps come on too.
constexpr float kHeadlightsBelow = 0.35f;

// For handlers that need the controller to be there; code that may run without one asks
// Registered() and tests for null.
GamePlayController& G() {
    return GamePlayController::instance();
}
}  // namespace

// coinsAtStart_ keeps this figure for the level's whole run, while coinsShown_ moves on with the
// label.
void UIController::OnStart() {
    coinsAtStart_ = coinsShown_ = PlayerState::GetInt("TotalCoins");
    cashAmount->SetText(std::to_string(coinsShown_));
}

// startedAt_ is -1 until StartGame sets it, hence the test for a negative value. Started at 12 and
// asked at 40, it gives 28.
double UIController::levelSeconds() const {
    return startedAt_ < 0 ? 0.0 : Time::time() - startedAt_;
}

void UIController::OnFrame() {
    // The coin label follows every credit and debit (card gift, purchase) in the frame it happens.
    if (const int coins = PlayerState::GetInt("TotalCoins"); coins != coinsShown_) {
        // Noted even when there is no label, so one change is handled once and not again in every
        // frame.
        coinsShown_ = coins;
        if (Text* t = cashAmount.get()) t->SetText(std::to_string(coins));
    }
    // The flag stays set until the first routine ends, so a routine starts in every frame of that second.
    if (G().deactiveText) StartRoutine(TextHide());
}

// The order decides ties: when two dialogs open in the same frame with none up, the earlier one
// here takes the screen and the later one is queued. Empty links are left out, so callers get no
// null pointers. A new HUD dialog has to be added here to take part in the turns.
std::vector<GameObject*> UIController::Dialogs() const {
    std::vector<GameObject*> out;
    auto add = [&](GameObject* d) {
        if (d) out.push_back(d);
    };
    add(levelStartPanel.get());
    add(instructionPopUp.get());
    add(camOptionPanel.get());
    add(turnOnLightPanel.get());
    for (auto& p : purchasePopUp) add(p.get());
    add(vehicleSwitchPanel.get());
    if (GamePlayController* g = GamePlayController::Registered())
        for (auto& store : g->vehicleStore) add(store.get());
    return out;
}

// Counts only links that still lead to an object; empty ones stay in the queue until
// TakeDialogTurns drops them.
int UIController::dialogsWaiting() const {
    int n = 0;
    for (auto& d : dialogsWaiting_) n += d ? 1 : 0;
    return n;
}

namespace {
bool OnScreen(const GameObject* d) {
    return d && d->shownInHierarchy();
}
// The pause, fail, card and complete screens cover the HUD: dialogs waiting behind them keep waiting.
bool ScreenCoversHud() {
    // With no screens handler nothing can cover the HUD, so dialogs go on opening.
    const GameplayScreensHandler* h = GameplayScreensHandler::Instance.get();
    if (!h) return false;
    for (const GameObject* s : {h->PauseScreen.get(), h->GCScreen.get(), h->GFScreen.get(), h->RandomCardScreen.get()})
        if (s && s->shown()) return true;
    return false;
}
}  // namespace

// True only for a purchase pop-up over a vehicle store. Without this exception the confirmation
// would be hidden and queued until the store it belongs to had closed.
bool UIController::OpensOver(const GameObject& d, const GameObject* onScreen) const {
    // A store's purchase confirmation belongs to the store it opens over.
    bool purchase = false;
    for (auto& p : purchasePopUp) purchase = purchase || p.get() == &d;
    if (!purchase || !onScreen) return false;
    if (GamePlayController* g = GamePlayController::Registered())
        for (auto& store : g->vehicleStore)
            if (store.get() == onScreen) return true;
    return false;
}

// Sorts out dialogs after they have been shown, so whoever opens one needs no knowledge of the
// queue. With A up, opening B and C hides both and queues B, C; once A is closed, the next pass
// shows B, and C waits for B to close.
void UIController::TakeDialogTurns() {
    for (GameObject* d : Dialogs()) {
        if (d == dialogOnScreen_.get() || !OnScreen(d)) continue;
        if (OpensOver(*d, dialogOnScreen_.get())) continue;
        if (!OnScreen(dialogOnScreen_.get())) {
            // The place is empty or its dialog has closed, so this newly opened one takes it,
            // ahead of those already queued.
            dialogOnScreen_ = d;
            continue;
        }
        // A second dialog while one is up: it waits its turn, once, however often it is opened meanwhile.
        d->Hide();
        bool queued = false;
        for (auto& w : dialogsWaiting_) queued = queued || w.get() == d;
        if (!queued) {
            dialogsWaiting_.emplace_back(d);
            log::Info("Pop-up waiting: {}", d->name());
        }
    }
    if (OnScreen(dialogOnScreen_.get())) return;
    dialogOnScreen_ = nullptr;
    if (ScreenCoversHud()) return;
    while (!dialogsWaiting_.empty()) {
        // A copy, because erasing the front element would leave a reference to it dangling.
        Link<GameObject> next = dialogsWaiting_.front();
        dialogsWaiting_.erase(dialogsWaiting_.begin());
        if (!next) continue;
        next->Show();
        dialogOnScreen_ = next;
        log::Info("Pop-up shown: {}", next->name());
        break;
    }
}

// Turns are taken first, so the hold and the hints follow the dialog that is up now, not the one
// of the frame before. The hold is written to every vehicle each frame, so closing the last dialog
// releases them with no call from its handler.
void UIController::OnAfterFrame() {
    TakeDialogTurns();
    const bool hold = OnScreen(dialogOnScreen_.get());
    if (GameObject* h = hints.get()) {
        const bool clear = !hold && !ScreenCoversHud();
        if (h->shown() != clear) h->SetShown(clear);
    }
    if (GamePlayController* g = GamePlayController::Registered())
        for (auto& link : g->vehicle)
            if (VehicleController* v = link.get()) v->SetDriverHold(hold);
}

Routine UIController::TextHide() {
    co_await Wait(1);
    textObj->Hide();
    G().deactiveText = false;
}

// Only shows the pop-up; if another dialog is up by then, the turn-taking after the frame queues
// it.
Routine UIController::FirstInstruction() {
    co_await Wait(2);
    instructionPopUp->Show();
}

// Sets the start time that levelSeconds counts from. Headlights go on only for vehicles that are
// shown and still unlit: daylight of 0.30 lights them, 0.35 does not.
void UIController::StartGame() {
    levelStartPanel->Hide();
    Time::SetTimeScale(1);
    startedAt_ = Time::time();
    // A level started after dark has its headlights on from the first metre.
    if (GamePlayController* g = GamePlayController::Registered())
        if (const SkyManager* sky = g->skyManager.get(); sky && sky->daylight() < kHeadlightsBelow)
            for (auto& link : g->vehicle)
                if (VehicleController* v = link.get(); v && v->gameObject().shown() && !v->headlightsOn)
                    v->SetHeadlights(true);
    StartRoutine(FirstInstruction());
}

// Closes the instruction and lets play go on. Shown vehicles are released except in level 4. A
// mission with a tutorial hides the map again and asks for its light panel, and a completed one
// ends the level here instead of restoring the time scale.
void UIController::OkButton() {
    GamePlayController& g = G();
    instructionPopUp->Hide();
    g.map->Show();
    for (auto& link : g.vehicle) {
        VehicleController& v = *link;
        if (!v.gameObject().shown()) continue;
        if (g.levelNo != 4) mission::Release(v);
    }
    PracticeLevelScript& m = g.currentMission();
    if (m.startTutorial) {
        lightButton->gameObject().Show();
        g.map->Hide();
        m.turnLightOnPanel = true;
    }
    // The flag is cleared before the level is reported, so another press of OK does not report it
    // twice.
    if (m.completed) {
        m.completed = false;
        // The complete screen (or the card screen before it) stays up; its Next button loads the next level.
        // Pop-ups still pending from the frames the stage waited for OK would open behind it.
        m.StopAllRoutines();
        GameplayScreensHandler::LevelDidCompleted();
        return;  // the screen keeps the game slowed
    }
    Time::SetTimeScale(1);
}

void UIController::NoButton() {
    for (auto& p : purchasePopUp)
        if (p->shown()) p->Hide();
    G().map->Show();
}

// Unlike NoButton, this leaves the map as it is.
void UIController::ClosePurchasePanel() {
    for (auto& p : purchasePopUp)
        if (p->shown()) p->Hide();
}

// Only levels 5 and 2 sell anything, each with its own pop-up; elsewhere the call does nothing. In
// level 2 the id is also an index into the controller's vehicles, so it must be in range, and a
// vehicle already in the scene returns before productId changes.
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

// Hides the map, which CloseCamOptionPanel brings back.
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
    // Closing the panel completes task 1 only: the count goes from 1 to 2, and closing it again
    // later moves nothing on.
    if (m.taskCount == 1) m.taskCount += 1;
}

void UIController::SwitchToVehicleControlFunction() {
    gameControls[0]->Hide();
    gameControls[1]->Show();
    vehicleSwitchControlButton[0]->gameObject().Hide();
}

// Goes back to the first control group and hides both switch buttons; neither of these two
// handlers shows one again.
void UIController::SwitchToVehicleMoveControlFunction() {
    gameControls[1]->Hide();
    gameControls[0]->Show();
    vehicleSwitchControlButton[1]->gameObject().Hide();
    vehicleSwitchControlButton[0]->gameObject().Hide();
}

// Empty store slots are allowed. The closed store's turn ends at the next TakeDialogTurns.
void UIController::CloseVehicleStore() {
    for (auto& store : G().vehicleStore)
        if (store && store->shown()) store->Hide();
}

// The private turn-taking, coin and clock state is left out, as it is built up while the level
// runs.
REGISTER_COMPONENT(UIController, instructionPopUp, headingText, instructionText, parkingImage,
                   taskCompletedObj, taskCompletedText, barImage, turnOnLightPanel,
                   switchCameraInstructionPanel, camOptionPanel, levelTime, accountBalance, levelNo,
                   levelStartPanel, lightButton, cameraButton, textObj, vechicleDealerLocationTextObj,
                   storeButton, cashAmount, purchasePopUp, vehicleSwitchButton, vehicleSwitchPanel,
                   gameControls, locationText, productId, vehicleSwitchControlButton, pausePanel, hints);
REGISTER_METHODS(UIController, StartGame, OkButton, NoButton, ClosePurchasePanel, Purchase,
                 OpenCamOptionPanel, CloseCamOptionPanel, SwitchToVehicleControlFunction,
                 SwitchToVehicleMoveControlFunction, CloseVehicleStore);

}  // namespace gw
