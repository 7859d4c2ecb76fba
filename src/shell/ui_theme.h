#pragma once
// The colour theme: four colours kept in the player state store (sixteen float keys such as
// "MainColorR"), written every frame by the active selector and applied every frame to buttons, images
// and texts, so a change shows everywhere on the next frame.
#include <string>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace gw {

struct UIColorBlock {
    Color MainColor{0, 0, 0, 0};
    Color SecondaryColor{0, 0, 0, 0};
    Color TextColor{0, 0, 0, 0};
    Color SecondaryTextColor{0, 0, 0, 0};
};
REGISTER_RECORD(UIColorBlock, MainColor, SecondaryColor, TextColor, SecondaryTextColor)

enum class ContentType { Main = 0, Secondary = 1 };
REGISTER_ENUM(ContentType, Main, Secondary)

// The stored colour under prefix+"R", "G", "B", "A" (absent channels read 0).
Color GetColorWithPrefix(const std::string& prefix);
void SetColorWithPrefix(const std::string& prefix, Color c);
// (1 - r, 1 - g, 1 - b), alpha kept.
Color Inverse(Color c);

class UI_ColorApply : public Behaviour {
public:
    ContentType Type = ContentType::Main;
    bool Inverted = false;

    void OnFrame() override;
    void SetButtonColor();
    void SetImageColor();
    void SetTextColor();

private:
    Color MainColor, SecondaryColor, TextColor, SecondaryTextColor;
};

class UI_ColorSelector : public Behaviour {
public:
    UIColorBlock SelectedColorBlock;

    void OnFrame() override;
    void SetColor() {}
};

// The player's theme choice: one selector object of Options is shown at a time. At start the option whose
// colours are the stored ones is kept (the first when none matches, so a fresh install never draws in
// transparent black).
class UI_ThemeChoice : public Behaviour {
public:
    Array<Link<GameObject>> Options;  // each carries a UI_ColorSelector
    Array<Link<GameObject>> Marks;    // optional, one per option: shown on the chosen one's swatch

    void OnStart() override;
    void Choose(int index);
    int chosen() const { return chosen_; }

private:
    int chosen_ = -1;
};

}  // namespace gw
