#pragma once
// The in-mission purchases (the dealer's vehicle, the pipe load) deliver into the gameplay scene. The
// gameplay controller implements this and the purchase handler finds it among the scene's components.
namespace gw {

class Scene;

class PurchaseDelivery {
public:
    virtual ~PurchaseDelivery() = default;

    virtual int levelNo() const = 0;
    // The catalogue index of the item offered in the purchase pop-up.
    virtual int offeredProductId() const = 0;

    // Pipe level: move pipeObj[p] to productPositionOnPurchase and show it.
    virtual void PlacePurchasedPipes(int p) = 0;
    // Hide purchasePopUp[1] and the store button.
    virtual void ClosePipePurchase() = 0;
    virtual void SetPipePurchased() = 0;

    // Dealer level.
    virtual bool IsVehicleShown(int p) const = 0;
    // Move vehicle[p] to vehiclePositionOnPurchase, show it and take it out of player control.
    virtual void PlacePurchasedVehicle(int p) = 0;
    virtual void SetSwitchVehicle() = 0;
    // Hide purchasePopUp[0].
    virtual void CloseVehiclePurchase() = 0;

    virtual void ShowMap() = 0;

    // The first component of the scene that delivers purchases; null when none.
    static PurchaseDelivery* Find(Scene& scene);
};

}  // namespace gw
