#pragma once
// An on/off switch: a click flips isOn. graphic (the check mark) is drawn only while isOn.
#include <functional>
#include <vector>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace gw {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    Link<Graphic> graphic;
    // Designer calls on every change; code listeners also get the new value.
    Event onValueChanged;

    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn = value; }
    void AddValueChangedListener(std::function<void(bool)> fn) { valueListeners_.push_back(std::move(fn)); }

    void OnPointerClick(PointerEventData& e) override;

private:
    std::vector<std::function<void(bool)>> valueListeners_;
};

}  // namespace gw
