/*
 * Shows one text or object at a time, swapping on a repeating timer with a fade between. Both
 * cyclers take their next index from a shared draw, which picks at random among items not yet used
 * in this cycle, and then mark what they showed. The draw must be sized to the list before the
 * first pick, which OnStart does.
 */
#include "shell/random_cyclers.h"

#include "platform/core/random.h"
#include "platform/core/reflect.h"

namespace gw {

bool CyclerDraw::AllDone() const {
    for (bool u : used)
        if (u == freeBit) return false;
    return true;
}

// Returns -1 for an empty list, and the callers then show nothing. The index is not marked here;
// the caller does that with Mark once it has the item.
int CyclerDraw::Next(int onScreen) {
    const int n = static_cast<int>(used.size());
    if (n == 0) return -1;
    // A lone item has no other candidate: it stays.
    if (n == 1) return 0;
    int r = Random::Range(0, n);
    // Flipping the bit frees every item at once without touching the list. With three items all
    // marked true and freeBit false, the flip makes true mean free, and later marks write false.
    if (AllDone()) freeBit = !freeBit;
    auto taken = [&](int i) { return used[static_cast<size_t>(i)] != freeBit; };
    // Within a cycle the item on screen is marked used, so another is free; the guard only keeps a
    // damaged state from looping for ever.
    bool anyOther = false;
    for (int i = 0; i < n; ++i) anyOther = anyOther || (!taken(i) && i != onScreen);
    // Here every item other than the one on screen is taken, so the flip frees them all and the
    // loop below can end.
    if (!anyOther) freeBit = !freeBit;
    while (taken(r) || r == onScreen) r = Random::Range(0, n);
    return r;
}

void RandomHelp::OnStart() {
    draw_.used.assign(texts.size(), false);
    draw_.freeBit = false;
    if (!(DontAnimateIfSingleObject && texts.size() == 1))
        InvokeRepeating(&RandomHelp::ChangeText, DelayPerText, DelayPerText);
    Display = gameObject().GetComponent<Text>();
    Fade = gameObject().GetComponent<HDK_UIFade>();
    // No item has this index, so the first draw can pick any text. Display has to be set before
    // SetText writes to it.
    HelpIndex = -1;
    SetText();
}

void RandomHelp::ChangeText() {
    if (texts.size() == 1) return;  // nothing to change to: the lone text stays without flickering
    Fade->FadeOut();
    // The text changes one second after the fade out begins. With the default delay of 4, fades
    // start at 4, 8 and 12 seconds and swaps follow at 5, 9 and 13.
    Invoke(&RandomHelp::FadeTextIn, 1.0);
}

void RandomHelp::FadeTextIn() {
    Fade->FadeIn();
    SetText();
}

void RandomHelp::SetText() {
    HelpIndex = GetRandomIndex();
    if (HelpIndex < 0) return;
    Display->text = texts[HelpIndex];
    draw_.Mark(HelpIndex);
}

int RandomHelp::GetRandomIndex() {
    return draw_.Next(HelpIndex);
}

void RandomGameObjectEnabler::OnStart() {
    draw_.used.assign(Objects.size(), false);
    draw_.freeBit = false;
    // All objects start hidden, so only the drawn one is visible after SetGameObject.
    for (const auto& o : Objects)
        if (o) o->Hide();
    if (!(DontAnimateIfSingleObject && Objects.size() == 1))
        InvokeRepeating(&RandomGameObjectEnabler::ChangeGameObject, DelayPerGameObject, DelayPerGameObject);
    Fade = gameObject().GetComponent<HDK_UIFade>();
    LastGameObjectIndex = -1;
    SetGameObject();
}

void RandomGameObjectEnabler::ChangeGameObject() {
    if (Objects.size() == 1) return;
    Fade->FadeOut();
    Invoke(&RandomGameObjectEnabler::FadeGameObjectIn, 1.5);
}

void RandomGameObjectEnabler::FadeGameObjectIn() {
    Fade->FadeIn();
    SetGameObject();
}

void RandomGameObjectEnabler::SetGameObject() {
    const int next = GetRandomIndex();
    if (next < 0) return;
    // The previous object is hidden only once a new index is known, and an empty link is skipped
    // but still uses up its turn.
    if (LastGameObjectIndex >= 0 && LastGameObjectIndex < Objects.count() && Objects[LastGameObjectIndex])
        Objects[LastGameObjectIndex]->Hide();
    LastGameObjectIndex = next;
    if (Objects[next]) Objects[next]->Show();
    draw_.Mark(next);
}

int RandomGameObjectEnabler::GetRandomIndex() {
    return draw_.Next(LastGameObjectIndex);
}

REGISTER_COMPONENT(RandomHelp, texts, DelayPerText, Fade, DontAnimateIfSingleObject);
REGISTER_METHODS(RandomHelp, SetText, ChangeText, FadeTextIn);
REGISTER_COMPONENT(RandomGameObjectEnabler, Objects, DelayPerGameObject, DontAnimateIfSingleObject);
REGISTER_METHODS(RandomGameObjectEnabler, SetGameObject, ChangeGameObject, FadeGameObjectIn);

}  // namespace gw
