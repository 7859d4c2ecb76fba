#pragma once
// The gameplay HUD: its objects, reached by the controller, the mission scripts and route guidance through
// GamePlayController::ui, and the handlers of its buttons.
#include <vector>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Text;
class Image;
class Button;

class UIController : public Behaviour {
public:
    Link<GameObject> instructionPopUp;
    Link<Text> headingText;
    Link<Text> instructionText;
    Link<Image> parkingImage;
    Link<GameObject> taskCompletedObj;
    Link<Text> taskCompletedText;
    Array<Link<Image>> barImage;
    Link<GameObject> turnOnLightPanel;
    Link<GameObject> switchCameraInstructionPanel;
    Link<GameObject> camOptionPanel;
    Link<Text> levelTime;
    Link<Text> accountBalance;
    Link<Text> levelNo;
    Link<GameObject> levelStartPanel;
    Link<Button> lightButton;
    Link<Button> cameraButton;
    Link<GameObject> textObj;
    Link<GameObject> vechicleDealerLocationTextObj;
    Link<GameObject> storeButton;
    Link<Text> cashAmount;
    Array<Link<GameObject>> purchasePopUp;
    Link<GameObject> vehicleSwitchButton;
    Link<GameObject> vehicleSwitchPanel;
    Array<Link<GameObject>> gameControls;
    Link<Text> locationText;
    int productId = 0;
    Array<Link<Button>> vehicleSwitchControlButton;
    Link<GameObject> pausePanel;
    // The first drive's hints: hidden while a dialog or a gameplay screen is up, so they never cover one.
    Link<GameObject> hints;

    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;

    // The HUD's dialogs (level start, instruction pop-up, camera options, turn-on-light panel, purchase
    // pop-ups, vehicle switch and the in-level stores): one is on screen at a time, a dialog that opens
    // while another is up waits hidden and opens when the ones before it have closed. While one is open the
    // driven vehicle is held: it comes to a gentle stop and no pedal reaches it.
    std::vector<GameObject*> Dialogs() const;
    GameObject* dialogOnScreen() const { return dialogOnScreen_.get(); }
    int dialogsWaiting() const;

    // The level's figures for the complete screen: coins when the level was loaded, game seconds since the
    // start button (0 before it).
    int coinsAtStart() const { return coinsAtStart_; }
    double levelSeconds() const;

    void StartGame();
    void OkButton();
    void NoButton();
    void ClosePurchasePanel();
    void Purchase(int id);
    void OpenCamOptionPanel();
    void CloseCamOptionPanel();
    void SwitchToVehicleControlFunction();
    void SwitchToVehicleMoveControlFunction();
    // Close of the in-level store panels (the controller's vehicleStore).
    void CloseVehicleStore();

private:
    void TakeDialogTurns();
    bool OpensOver(const GameObject& dialog, const GameObject* onScreen) const;
    Link<GameObject> dialogOnScreen_;
    int coinsAtStart_ = 0;
    int coinsShown_ = 0;
    double startedAt_ = -1;
    std::vector<Link<GameObject>> dialogsWaiting_;
    Routine TextHide();
    Routine FirstInstruction();
};

}  // namespace gw
