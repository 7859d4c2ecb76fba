#pragma once
// The ways back: the back key of level selection and of other screens (loading their target directly,
// without the loading screen), the store's back button and the product screen's panel closer.
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

// Loads sceneName directly on the frame the back key goes down; true when it did.
bool BackKeyStep(const std::string& sceneName);

class BackHandler : public Behaviour {
public:
    std::string BackSceneName = "MainMenu";
    void OnStart() override;
    void OnFrame() override;
};

class SelectionScreenBackHandler : public Behaviour {
public:
    std::string MainMenuSceneName = "MainMenu";
    void OnStart() override;
    void OnFrame() override;
};

// The store's back button returns to where the store was opened from.
class StoreSceneHandler : public Behaviour {
public:
    // Each visit of the store sends the analytics event "Store Scene".
    void OnStart() override;
    // The back key takes the same way back.
    void OnFrame() override;
    // Loads the scene stored under "StoreBackScene"; the main menu when none was stored.
    void StoreBackPressed();
};

// The product screen's back control closes its open panels and stays. The back key does the same, and
// with no panel open leaves for BackSceneName through the loading screen, as the back button does.
class ProductSceneHandler : public Behaviour {
public:
    Array<Link<GameObject>> storeObj;
    std::string BackSceneName = "MainMenu";
    void OnFrame() override;
    void StoreBackPressed();
    bool AnyPanelOpen() const;
};

}  // namespace gw
