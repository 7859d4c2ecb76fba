#pragma once
// Pop-ups that open on the same visit of a screen (daily reward, rating, notices, rate us) are shown one
// after another: the first one that appears stays, later ones are hidden and each is shown again when the
// one before it has closed. Pop-ups are recognised by their object names, since most are copies of
// templates made by the component that decides to show them.
#include <string>
#include <vector>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class PopupQueue : public Behaviour {
public:
    Array<std::string> PopupNames;

    void OnAfterFrame() override;

    // The pop-up on screen, or null.
    GameObject* current() const { return current_.get(); }
    int waiting() const;

private:
    Link<GameObject> current_;
    std::vector<Link<GameObject>> waiting_;
};

}  // namespace gw
