#pragma once
// Delivers the in-mission purchases (the dealer's vehicle, the pipe load) into the gameplay scene on
// behalf of the gameplay controller; the purchase handler finds it among the scene's components.
#include "platform/core/behaviour.h"
#include "progression/purchase_delivery.h"

namespace gw {

class GameplayPurchaseDelivery : public Behaviour, public PurchaseDelivery {
public:
    int levelNo() const override;
    int offeredProductId() const override;
    void PlacePurchasedPipes(int p) override;
    void ClosePipePurchase() override;
    void SetPipePurchased() override;
    bool IsVehicleShown(int p) const override;
    void PlacePurchasedVehicle(int p) override;
    void SetSwitchVehicle() override;
    void CloseVehiclePurchase() override;
    void ShowMap() override;
};

}  // namespace gw
