#pragma once
// Two cyclers that show one of several hint texts (RandomHelp) or scene objects (RandomGameObjectEnabler)
// at a time, fading out and in between them through the HDK_UIFade on their object. Every item is shown
// once per cycle in random order, and the item on screen is never drawn twice in a row.
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"
#include "shell/hdk_ui_fade.h"

namespace gw {

// The draw both cyclers share. used[i] == freeBit means item i is still free in this cycle.
struct CyclerDraw {
    std::vector<bool> used;
    bool freeBit = false;
    bool AllDone() const;
    // A free index other than onScreen (flipping the cycle first when all are used); onScreen itself when
    // it is the only item.
    int Next(int onScreen);
    void Mark(int index) { used.at(static_cast<size_t>(index)) = !freeBit; }
};

class RandomHelp : public Behaviour {
public:
    Array<std::string> texts;
    float DelayPerText = 4;
    Link<HDK_UIFade> Fade;
    bool DontAnimateIfSingleObject = false;

    void OnStart() override;
    void SetText();
    void ChangeText();
    void FadeTextIn();
    int GetRandomIndex();
    bool AllDone() const { return draw_.AllDone(); }
    int helpIndex() const { return HelpIndex; }

private:
    CyclerDraw draw_;
    Link<Text> Display;
    int HelpIndex = -1;
};

class RandomGameObjectEnabler : public Behaviour {
public:
    Array<Link<GameObject>> Objects;
    float DelayPerGameObject = 4;
    bool DontAnimateIfSingleObject = false;

    void OnStart() override;
    void SetGameObject();
    void ChangeGameObject();
    void FadeGameObjectIn();
    int GetRandomIndex();
    bool AllDone() const { return draw_.AllDone(); }
    int lastGameObjectIndex() const { return LastGameObjectIndex; }

private:
    CyclerDraw draw_;
    Link<HDK_UIFade> Fade;
    int LastGameObjectIndex = -1;
};

}  // namespace gw
