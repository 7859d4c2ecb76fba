/*
 * Loads the identifiers on first use and keeps that one copy for later calls.
 */
#include "ads/vant_settings.h"

#include <memory>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace gw {
namespace {
std::shared_ptr<VANTSettings>& Loaded() {
    static std::shared_ptr<VANTSettings> settings;
    return settings;
}
}  // namespace

VANTSettings& VANTSettings::Instance() {
    auto& s = Loaded();
    if (!s) {
        s = Resources::Load<VANTSettings>(kResourceName);
        if (!s) {
            log::Info("No \"{}\" resource; using the default ad identifiers", kResourceName);
            // The defaults are kept like a loaded resource, so a missing one is looked for only
            // once until Reset.
            s = std::make_shared<VANTSettings>();
        }
    }
    return *s;
}

void VANTSettings::Reset() { Loaded().reset(); }

// With duplicate entries for an account the first one wins.
std::string VANTSettings::MeriValeSdkKeyFor(Brand account) const {
    for (const auto& k : MERIVALE_SDK_KEYS)
        if (k.Account == account) return k.Key;
    return {};
}

}  // namespace gw
