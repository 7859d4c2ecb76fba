#include "gameplay/practice_level_script.h"

#include "platform/core/reflect.h"

namespace gw {

REGISTER_COMPONENT(PracticeLevelScript);

}  // namespace gw
