#pragma once
// Scene flow of the game: every button-driven scene change goes through the loading scene.
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"

namespace gw {

class VANTApplication {
public:
    static constexpr std::string_view MainMenuScene = "MainMenu";
    static constexpr std::string_view LevelSelectionScene = "LevelSelection";
    static constexpr std::string_view StoreScene = "Store";
    static constexpr std::string_view ProductPurchaseScene = "ProductPurchase";
    static constexpr std::string_view GameplayScene = "Gameplay";
    static constexpr std::string_view GameLoadingScene = "GameLoading";
    static constexpr std::string_view AdsTestScene = "AdsTestScene";
    // Where the loading scene reads its target.
    static constexpr std::string_view SceneToLoadKey = "VANTSceneToLoadName";

    // Times the main menu has started in this run; not persisted.
    static inline int MainMenuDisplayCount = 0;

    // Stores name as the loading scene's target and loads the loading scene.
    static void LoadLevel(const std::string& name);
};

// Lets a designer bind a button to the scene flow.
class SceneFlowButtons : public Behaviour {
public:
    void LoadLevelNonStatic(std::string name) { VANTApplication::LoadLevel(name); }
};

}  // namespace gw
