#pragma once
// Tells the player on screen why a purchase of the garage did not go through (not enough coins or
// diamonds). Bound to a buy button before the purchase itself, so it sees the balance the purchase sees.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/text.h"

namespace gw {

class PurchaseFeedback : public Behaviour {
public:
    Link<GameObject> Panel;  // the message panel, shown with the reason
    Link<Text> Message;

    void BeforeCoinPurchase(int productIndex);
    void BeforeDiamondPurchase(int productIndex);

    // The reason a purchase of price with balance fails for lack of money, or empty.
    static std::string ShortfallText(int balance, int price, const char* currency);

private:
    void Show(const std::string& text);
};

}  // namespace gw
