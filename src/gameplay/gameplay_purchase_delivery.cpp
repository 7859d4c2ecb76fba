/*
 * Carries out purchase steps by acting on the gameplay controller's links: it places and shows the
 * bought goods, closes the purchase panels and sets mission flags. It keeps no state of its own,
 * and the order of the steps is up to the caller. Product numbers index the controller's pipe and
 * vehicle lists directly.
 */
#include "gameplay/gameplay_purchase_delivery.h"

#include "gameplay/game_play_controller.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {
// Looked up on every call, so a controller that registers later is picked up.
GamePlayController& G() {
    return GamePlayController::instance();
}
}  // namespace

int GameplayPurchaseDelivery::levelNo() const {
    return G().levelNo;
}
int GameplayPurchaseDelivery::offeredProductId() const {
    return G().ui->productId;
}

void GameplayPurchaseDelivery::PlacePurchasedPipes(int p) {
    GameObject& pipes = *G().pipeObj[p];
    pipes.transform().SetPosition(G().productPositionOnPurchase->position());
    pipes.Show();
}

void GameplayPurchaseDelivery::ClosePipePurchase() {
    G().ui->purchasePopUp[1]->Hide();
    G().ui->storeButton->Hide();
}

void GameplayPurchaseDelivery::SetPipePurchased() {
    G().currentMission().pipePurchased = true;
}

bool GameplayPurchaseDelivery::IsVehicleShown(int p) const {
    return G().vehicle[p]->gameObject().shown();
}

void GameplayPurchaseDelivery::PlacePurchasedVehicle(int p) {
    VehicleController& v = *G().vehicle[p];
    Transform& spot = *G().vehiclePositionOnPurchase;
    v.transform().SetPosition(spot.position());
    v.transform().SetRotation(spot.rotation());
    v.gameObject().Show();
    // Delivered without player control, so the camera rules pass over it and SwitchVehicle can
    // still enter it.
    v.playerControl = false;
}

void GameplayPurchaseDelivery::SetSwitchVehicle() {
    G().currentMission().switchVehicle = true;
}
void GameplayPurchaseDelivery::CloseVehiclePurchase() {
    G().ui->purchasePopUp[0]->Hide();
}
void GameplayPurchaseDelivery::ShowMap() {
    G().map->Show();
}

REGISTER_COMPONENT(GameplayPurchaseDelivery);

}  // namespace gw
