// Stands in for the start-up notice decision until its own file lands; the real definition replaces it.
#include "ads/ad_initializer.h"

__attribute__((weak)) void gw::AdInitializer::DecideStartUpNotices() {}
