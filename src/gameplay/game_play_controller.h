#pragma once
// The one central object of the gameplay scene: picks the level, owns the links every gameplay part reaches
// through `instance`, moves the sky's time of day and carries out the HUD's commands.
#include <string>

#include "gameplay/abstract_game_play.h"
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

class UIController;
class PracticeLevelScript;
class VehicleController;
class VehicleCamera;
class SkyManager;
class MeshRenderer;
class VehicleEquipments;

class GamePlayController : public Behaviour, public AbstractGamePlay {
public:
    Link<UIController> ui;
    Array<Link<PracticeLevelScript>> trainingLevel;
    Array<Link<VehicleController>> vehicle;
    Link<GameObject> map;
    int levelNo = 0;
    Array<Link<GameObject>> Levels;
    bool deactiveText = false;
    Link<Transform> vehiclePositionOnPurchase;
    Link<VehicleCamera> followCamera;
    int activeCarIndex = 0;
    Array<Link<GameObject>> pipeObj;
    Link<SkyManager> skyManager;
    Link<Transform> productPositionOnPurchase;
    Array<Link<GameObject>> vehicleStore;
    bool vehicleActivated = false;
    Array<Link<MeshRenderer>> planers;
    // Ground-plane materials are flat colours in this renderer.
    Array<Color> planerMaterialContainer;
    Array<std::string> textures;

    // The registered controller. Without one, a detached controller (no scene object, no links) is made
    // and registered; Registered() still reports none for it.
    static GamePlayController& instance();
    // The registered controller when it lives on a scene object, else null.
    static GamePlayController* Registered();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    void CraneHydraulicSupport() override;
    void StageCompleted() override {}
    void StageFailed() override {}
    void CraneActivation() override;
    void CraneDeactivation() override;
    void VehicleFunctionMode() override;
    void ResetVehicle() override {}
    void DrivingMode() override {}
    void Restart() override;
    void OpenVehicleStore() override;
    void SwitchVehicleOptionMenu() override;
    void SwitchVehicle(int index) override;
    void Pause() override;
    void Resume() override;
    void Home() override;
    void Next();
    void ChangeMeshMaterial();

    // The hydraulic-supports component of vehicle[i].
    VehicleEquipments& EquipmentsOf(int i);
    // The mission script of the level being played.
    PracticeLevelScript& currentMission() { return *trainingLevel[levelNo]; }

    double nextSkyStep() const { return nextVal; }
    int functionModeCount() const { return count; }

private:
    void AttachCameraRules();
    void AttachLightRule();
    void TargetCamera(int index);

    static inline Link<GamePlayController> Instance;
    float timeRate = 8;
    // Game-clock time of the next sky step; double so the 8 s steps keep exact time.
    double nextVal = 0;
    int count = 0;
    int lightRule_ = -1;
};

}  // namespace gw
