/*
 * Fills a product entry from one ProductInfo and hides the parts that do not apply to it. Hidden
 * texts are not shown again here, so an entry reused for another kind of product needs them shown
 * first.
 */
#include "progression/product_ui.h"

#include <string>

namespace gw {

namespace {
// An absent link is accepted, so an entry's layout can leave out parts its product never uses.
void HideIfPresent(const Link<Text>& text) {
    if (Text* t = text.get()) t->gameObject().Hide();
}
void HideIfPresent(const Link<GameObject>& object) {
    if (GameObject* g = object.get()) g->Hide();
}
}  // namespace

void ProductUI::ShowProduct(const ProductInfo& product) {
    Name->SetText(product.ProductName);
    Ammount->SetText(std::to_string(product.AmmountToAddWhenPurchased));
    if (product.Consumeable) {
        ConsumablePurchasedCount->SetText(std::to_string(product.PurchasedCount));
        HideIfPresent(NonConsumableLockedImage);
        HideIfPresent(NonConsumablePurchasedImage);
    } else {
        HideIfPresent(ConsumablePurchasedCount);
        // For a one-time product any non-zero count means owned.
        if (product.PurchasedCount != 0) {
            NonConsumableLockedImage->Hide();
            NonConsumablePurchasedImage->Show();
        } else {
            // The locked picture is left as the layout has it; only a purchase hides it.
            NonConsumablePurchasedImage->Hide();
        }
    }
    if (product.PurchaseWithCoins)
        PriceInCoins->SetText(std::to_string(product.PriceInCoins));
    else
        HideIfPresent(PriceInCoins);
    if (product.PurchaseWithDiamonds)
        PriceInDiamonds->SetText(std::to_string(product.PriceInDiamonds));
    else
        HideIfPresent(PriceInDiamonds);
}

void ProductUI::openOptionsMenu() { purchaseButtonObj->Show(); }

REGISTER_COMPONENT(ProductUI, PriceInCoins, PriceInDiamonds, Name, ConsumablePurchasedCount, Ammount,
                   NonConsumableLockedImage, NonConsumablePurchasedImage, purchaseButtonObj);
REGISTER_METHODS(ProductUI, openOptionsMenu);
REGISTER_COMPONENT(ProductUIAssign, ProductUIs);

}  // namespace gw
