/*
 * Keeps one receiver for the whole process in a function-local static, built at first use, so
 * static start-up order does not matter.
 */
#include "ads/ad_rating_events.h"

#include <utility>

namespace gw {
namespace {
AdRatingEvents::Receiver& TheReceiver() {
    static AdRatingEvents::Receiver receiver;
    return receiver;
}
}  // namespace

void AdRatingEvents::SetReceiver(Receiver receiver) { TheReceiver() = std::move(receiver); }

void AdRatingEvents::Raise(const std::string& eventName) {
    if (auto& r = TheReceiver()) r(eventName);
}

}  // namespace gw
