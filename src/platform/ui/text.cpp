/*
 * Registers Text's fields and its SetText method for reflection.
 */
#include "platform/ui/text.h"

namespace gw {

REGISTER_COMPONENT(Text, text, fontSize, color, alignment, bold, wrap, raycastTarget);
REGISTER_METHODS(Text, SetText);

}  // namespace gw
