#pragma once
// The ad moments report rating events without knowing the rating system: it installs a receiver here
// when it starts. With no receiver the events go nowhere.
#include <functional>
#include <string>

namespace gw {

class AdRatingEvents {
public:
    using Receiver = std::function<void(const std::string& eventName)>;
    static void SetReceiver(Receiver receiver);
    static void Raise(const std::string& eventName);
};

}  // namespace gw
