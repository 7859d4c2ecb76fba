/*
 * Passes the theme colours through the player state store, which links the widgets that pick them
 * to the widgets that wear them. A shown selector writes its block each frame, and UI_ColorApply
 * reads the colours back and paints the button, image or text on its own object. UI_ThemeChoice
 * decides which selector is shown, and so which one writes; at start it compares the stored
 * colours with each option to restore the last pick.
 */
#include "shell/ui_theme.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gw {

namespace {

// Used by position below, from 0 for main to 3 for secondary text; a change of order would load
// colours already stored into the wrong fields.
const char* const kPrefixes[] = {"MainColor", "SecondaryColor", "TextColor", "SecondaryTextColor"};

bool SameColor(Color a, Color b) {
    // The tolerance applies per channel: 0.5 and 0.50005 match, 0.5 and 0.501 do not.
    constexpr float eps = 1e-4f;
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
           std::fabs(a.a - b.a) < eps;
}

}  // namespace

Color GetColorWithPrefix(const std::string& prefix) {
    return {PlayerState::GetFloat(prefix + "R"), PlayerState::GetFloat(prefix + "G"),
            PlayerState::GetFloat(prefix + "B"), PlayerState::GetFloat(prefix + "A")};
}

void SetColorWithPrefix(const std::string& prefix, Color c) {
    PlayerState::SetFloat(prefix + "R", c.r);
    PlayerState::SetFloat(prefix + "G", c.g);
    PlayerState::SetFloat(prefix + "B", c.b);
    PlayerState::SetFloat(prefix + "A", c.a);
}

Color Inverse(Color c) {
    return {1 - c.r, 1 - c.g, 1 - c.b, c.a};
}

void UI_ColorApply::OnFrame() {
    MainColor = GetColorWithPrefix(kPrefixes[0]);
    SecondaryColor = GetColorWithPrefix(kPrefixes[1]);
    TextColor = GetColorWithPrefix(kPrefixes[2]);
    SecondaryTextColor = GetColorWithPrefix(kPrefixes[3]);
    // No theme stored yet (a screen reached before the main menu ever chose one): the keys read as
    // transparent black, which would make the widget invisible, so it keeps its designed colours.
    if (MainColor.a == 0 && SecondaryColor.a == 0 && TextColor.a == 0 && SecondaryTextColor.a == 0) return;
    // On an object with both a button and an image, the theme goes to the button's state colours
    // and the image's own colour is left alone. A text on the same object is coloured in either
    // case.
    if (gameObject().GetComponent<Button>())
        SetButtonColor();
    else if (gameObject().GetComponent<Image>())
        SetImageColor();
    if (gameObject().GetComponent<Text>()) SetTextColor();
}

void UI_ColorApply::SetButtonColor() {
    Button* button = gameObject().GetComponent<Button>();
    if (!button) return;
    const bool main = Type == ContentType::Main;
    button->normalColor = button->highlightedColor = main ? MainColor : SecondaryColor;
    // The pressed state borrows the other theme colour, so a press is visible as long as the two
    // differ.
    button->pressedColor = main ? SecondaryColor : MainColor;
}

void UI_ColorApply::SetImageColor() {
    Image* image = gameObject().GetComponent<Image>();
    if (!image) return;
    Color c = Type == ContentType::Main ? MainColor : SecondaryColor;
    image->color = Inverted ? Inverse(c) : c;
}

void UI_ColorApply::SetTextColor() {
    Text* text = gameObject().GetComponent<Text>();
    if (!text) return;
    Color c = Type == ContentType::Main ? TextColor : SecondaryTextColor;
    text->color = Inverted ? Inverse(c) : c;
}

void UI_ColorSelector::OnFrame() {
    SetColorWithPrefix(kPrefixes[0], SelectedColorBlock.MainColor);
    SetColorWithPrefix(kPrefixes[1], SelectedColorBlock.SecondaryColor);
    SetColorWithPrefix(kPrefixes[2], SelectedColorBlock.TextColor);
    SetColorWithPrefix(kPrefixes[3], SelectedColorBlock.SecondaryTextColor);
}

void UI_ThemeChoice::OnStart() {
    int match = 0;
    for (int i = 0; i < Options.count(); ++i) {
        GameObject* option = Options[i].get();
        auto* selector = option ? option->GetComponent<UI_ColorSelector>() : nullptr;
        // Empty links and options without a selector are passed over but keep their index, so
        // match still lines up with Options and Marks.
        if (!selector) continue;
        const UIColorBlock& b = selector->SelectedColorBlock;
        if (SameColor(b.MainColor, GetColorWithPrefix(kPrefixes[0])) &&
            SameColor(b.SecondaryColor, GetColorWithPrefix(kPrefixes[1])) &&
            SameColor(b.TextColor, GetColorWithPrefix(kPrefixes[2])) &&
            SameColor(b.SecondaryTextColor, GetColorWithPrefix(kPrefixes[3]))) {
            // The first match wins: of two options with equal colours, the earlier one is
            // restored.
            match = i;
            break;
        }
    }
    // Needed even if the match is already showing, because Choose also hides the other options;
    // two shown selectors would overwrite each other's keys every frame.
    Choose(match);
}

void UI_ThemeChoice::Choose(int index) {
    // Checked before anything is hidden, so a bad index leaves the current choice in place. With
    // no options at all, OnStart's Choose(0) ends here and chosen_ stays -1.
    if (index < 0 || index >= Options.count()) {
        log::Error("No theme option {}", index);
        return;
    }
    for (int i = 0; i < Options.count(); ++i)
        if (GameObject* option = Options[i].get()) option->SetShown(i == index);
    // Looped by its own count, so an empty or shorter Marks array is not read past its end.
    for (int i = 0; i < Marks.count(); ++i)
        if (GameObject* mark = Marks[i].get()) mark->SetShown(i == index);
    chosen_ = index;
}

REGISTER_COMPONENT(UI_ColorApply, Type, Inverted);
REGISTER_COMPONENT(UI_ColorSelector, SelectedColorBlock);
REGISTER_METHODS(UI_ColorSelector, SetColor);
REGISTER_COMPONENT(UI_ThemeChoice, Options, Marks);
REGISTER_METHODS(UI_ThemeChoice, Choose);

}  // namespace gw
