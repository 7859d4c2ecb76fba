/*
 * Registers CanvasGroup and Mask with the fields named beside each.
 */
#include "platform/ui/canvas_group.h"

#include "platform/ui/mask.h"

namespace gw {

REGISTER_COMPONENT(CanvasGroup, alpha, interactable, blocksRaycasts);
REGISTER_COMPONENT(Mask, showMaskGraphic);

}  // namespace gw
