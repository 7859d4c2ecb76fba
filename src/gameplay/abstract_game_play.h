#pragma once
// The commands the gameplay HUD and the mission scripts issue. Declaration order is the slot order.
namespace gw {

class AbstractGamePlay {
public:
    virtual ~AbstractGamePlay() = default;

    virtual void CraneHydraulicSupport() = 0;
    virtual void StageCompleted() = 0;
    virtual void StageFailed() = 0;
    virtual void CraneActivation() = 0;
    virtual void CraneDeactivation() = 0;
    virtual void VehicleFunctionMode() = 0;
    virtual void ResetVehicle() = 0;
    virtual void DrivingMode() = 0;
    virtual void Restart() = 0;
    virtual void OpenVehicleStore() = 0;
    virtual void SwitchVehicleOptionMenu() = 0;
    virtual void SwitchVehicle(int index) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Home() = 0;
};

}  // namespace gw
