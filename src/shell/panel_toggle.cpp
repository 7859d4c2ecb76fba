/*
 * Registers the component that shows or hides its own object.
 */
#include "shell/panel_toggle.h"

#include "platform/core/reflect.h"

namespace gw {

REGISTER_COMPONENT(PanelToggle);
REGISTER_METHODS(PanelToggle, Open, Close);

}  // namespace gw
