/*
 * Sizes an image to its sprite and registers Image's fields. An unknown or empty-sized sprite is
 * refused before the object is touched.
 */
#include "platform/ui/image.h"

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_sprites.h"

namespace gw {

bool Image::SetNativeSize() {
    auto info = UiSprites::Find(sprite);
    if (!info || info->width <= 0 || info->height <= 0) return false;
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = &gameObject().AddComponent<RectTransform>();
    // Joined anchors make sizeDelta the whole size; stretched across an 800-wide parent, a 64-wide
    // sprite would come out 864.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = {static_cast<float>(info->width), static_cast<float>(info->height)};
    return true;
}

REGISTER_COMPONENT(Image, color, sprite, type, fillMethod, fillOrigin, fillClockwise, fillAmount, preserveAspect,
                   raycastTarget);

}  // namespace gw
