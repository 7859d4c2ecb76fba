#pragma once
// Picks one of the loading screen's alternative animated icons (children tagged "AnimatedIcon").
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"

namespace gw {

class LoadingAnimationSelector : public Behaviour {
public:
    Array<std::string> names;
    int LoadedAnimationIndex = 0;

    int GetLength() const;
    // Authoring step: keeps only the chosen icon.
    void Finalize();

    void OnFrame() override;
};

}  // namespace gw
