/*
 * Registers ModelRenderer and its four fields with the component reflection.
 */
#include "platform/render/model_renderer.h"

#include "platform/core/reflect.h"

namespace gw {

REGISTER_COMPONENT(ModelRenderer, model, color, tiling, castShadows);

}  // namespace gw
