/*
 * Decides once per run whether a daily reward is due, shows the ladder of rungs, counts down to
 * the next one and credits the claimed one. The handler and the dialogue share state through three
 * PlayerState entries: LastSavedTime (the last claim), NextDailyRewardToShowIndex (the rung to
 * give next) and DailyRewardToShowNow (the due rung, or -1 for none). The handler must store these
 * before it opens the dialogue, whose OnStart builds the cells and then reads them in
 * RefreshClaim. While nothing is due, OnAfterFrame runs the countdown and makes the next rung due
 * when it ends; claiming moves the stored index on and starts the wait again.
 */
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/player_state.h"
#include "platform/storage/saved_time.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/uifx/shine_effect.h"
#include "progression/daily_reward_dialogue_handler.h"
#include "progression/daily_rewards_handler.h"
#include "settings/balance.h"
#include "settings/vant_gameplay_settings.h"

namespace gw {

// ---- DailyRewardUI ----

void DailyRewardUI::MarkAsClaim(GameObject* Glow) {
    Heading->color = Color{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    Heading->SetText("Today");
    if (!Glow) throw MissingLink("missing link to the claim glow");
    Glow->Show();
    // The ladder has a single glow, which is moved under the due cell rather than copied, so its
    // local position is zeroed for the new parent.
    Glow->transform().SetParent(&transform(), false);
    Glow->transform().SetLocalPosition({0, 0, 0});
    AddShine(Icon->gameObject());
    AddShine(Heading->gameObject());
    AddShine(Name->gameObject());
    AddShine(Ammount->gameObject());
}

void DailyRewardUI::AddShine(GameObject& obj) {
    // A refreshed ladder marks the same cell again; one shine per part is enough.
    ShineEffect* shine = obj.GetComponent<ShineEffect>();
    if (!shine) shine = &obj.AddComponent<ShineEffect>();
    shine->width = 0.192f;
    shine->rotation = 135.0f;
    shine->softness = 1.0f;
    shine->brightness = 0.85f;
    shine->gloss = 0.25f;
    shine->loop = true;
    shine->duration = 2.0f;
    shine->loopDelay = 1.0f;
    // Playing comes last, so a new or reused shine starts with the values set above.
    shine->Play();
}

REGISTER_COMPONENT(DailyRewardUI, Heading, Name, Ammount, Icon, Claimed);

// ---- DailyReward ----

void DailyReward::Init(const ProductInfo* info, int index, GameObject& parent, const GameObject& cellTemplate) {
    GameObject& cell = parent.scene().Instantiate(cellTemplate, &parent.transform());
    cell.transform().SetParent(&parent.transform(), false);
    cell.Show();
    // The link is kept in the rung because RefreshClaim goes through it to mark the cell; Init
    // must therefore have run for every rung before the first refresh.
    UI = cell.GetComponent<DailyRewardUI>();
    if (!UI) throw MissingLink("reward cell " + cell.path() + " has no DailyRewardUI");
    switch (Reward) {
    case RewardType::Coins:
        UI->Ammount->SetText(std::to_string(CoinsToGive));
        UI->Name->SetText("Coins");
        break;
    case RewardType::Diamonds:
        UI->Ammount->SetText(std::to_string(DiamondsToGive));
        UI->Name->SetText("Diamonds");
        break;
    case RewardType::Product:
        if (!info) throw MissingLink("product reward without a product");
        UI->Ammount->SetText(std::to_string(info->AmmountToAddWhenPurchased));
        UI->Name->SetText(info->ProductName);
        break;
    }
    // The index counts from 0 and the heading from 1: index 0 reads "Day 1".
    UI->Heading->SetText("Day " + std::to_string(index + 1));
    UI->Icon->sprite = Icon;
}

std::string DailyReward::GiveReward() {
    std::string message;
    switch (Reward) {
    case RewardType::Product: {
        // ProductIdToGive is used as a position in the settings' product list, the same way the
        // dialogue picks the product whose name and amount the cell shows.
        ProductInfo& product = VANTGameplaySettings::getProducts()[ProductIdToGive];
        product.Init();
        product.UpdatePurchase();
        message = "Congratulations You Have Recieved " + product.ProductName;
        break;
    }
    case RewardType::Coins:
        AddToStoredInt("TotalCoins", CoinsToGive);
        message = "Congratulations You Have Recieved " + std::to_string(CoinsToGive) + " Coins";
        break;
    case RewardType::Diamonds:
        AddToStoredInt("TotalDiamonds", DiamondsToGive);
        message = "Congratulations You Have Recieved " + std::to_string(DiamondsToGive) + " Diamonds";
        break;
    }
    log::Info(message);
    return message;
}

// ---- DailyRewardsHandler ----

void DailyRewardsHandler::OnStart() {
    if (!VANTGameplaySettings::getDailyRewardsAllowed()) {
        gameObject().scene().Destroy(&gameObject());
        return;
    }
    // The flag is static, so a handler started later in the same run, for example after a scene
    // reload, leaves the stored due rung as it is and opens nothing by itself.
    if (checkDone_) return;
    HoursToCheckBeforeNextReward = VANTGameplaySettings::getHoursToCheckBeforeNextReward();
    const DateTime now = Clock::Now();
    bool show = VANTGameplaySettings::getAlwaysShowDailyRewardOnStart();
    if (show) log::Info("Show DailyReward Dialogue");
    const std::string saved = PlayerState::GetString("LastSavedTime");
    bool due = false;
    // No saved time means nothing has been claimed yet: the ladder starts at rung 0, due at once.
    // The time is not written here but on claiming, so a first reward left unclaimed is due again
    // in the next run.
    if (saved.empty()) {
        log::Info("Show DailyReward Dialogue 2");
        PlayerState::SetInt("NextDailyRewardToShowIndex", 0);
        due = true;
        show = true;
    } else {
        const float hours = static_cast<float>(now.SecondsSince(SavedTime::Parse(saved)) / 60.0 / 60.0);
        // The comparison is strict: with a 24 hour wait, 24.5 hours since the last claim is due
        // and exactly 24 is not.
        due = hours > HoursToCheckBeforeNextReward;
        if (due) {
            log::Info("Show DailyReward Dialogue 3");
            show = true;
        }
    }
    // Cleared first so that a due rung left by an earlier run does not survive, and settled before
    // the dialogue opens. When the settings force the dialogue open with nothing due, the -1 makes
    // it show the countdown.
    PlayerState::SetInt("DailyRewardToShowNow", -1);
    if (due) PlayerState::SetInt("DailyRewardToShowNow", PlayerState::GetInt("NextDailyRewardToShowIndex"));
    if (show) {
        log::Info("Showing Daily Reward");
        ShowDailyRewardScreen();
    }
    checkDone_ = true;
    NextDailyRewardToShowIndex = PlayerState::GetInt("NextDailyRewardToShowIndex");
}

void DailyRewardsHandler::ShowDailyRewardScreen() {
    // The menu's daily-reward button and the start-up check open one dialogue between them.
    if (GameObject* open = DailyRewardDialogueInstance.get(); open && open->shownInHierarchy()) return;
    GameObject& prefab = *DailyRewardDialoguePrefab;
    // The copy is placed under the same parent as the object it is made from.
    Transform* parent = prefab.transform().parent();
    GameObject& dialogue = gameObject().scene().Instantiate(prefab, parent);
    DailyRewardDialogueInstance = &dialogue;
    dialogue.Show();
}

REGISTER_COMPONENT(DailyRewardsHandler, DailyRewardDialoguePrefab);
REGISTER_METHODS(DailyRewardsHandler, ShowDailyRewardScreen);

// ---- DailyRewardDialogueHandler ----

void DailyRewardDialogueHandler::OnStart() {
    HoursToCheckBeforeNextReward = VANTGameplaySettings::getHoursToCheckBeforeNextReward();
    Products = VANTGameplaySettings::getProducts();
    GameObject& parent = *RewardCellsParent;
    const GameObject& cellTemplate = *RewardCellPrefab;
    for (int i = 0; i < Rewards.count(); ++i) {
        // The product pointer points into Products, which is filled above and not changed during
        // the loop; other reward kinds pass null.
        const ProductInfo* info = Rewards[i].Reward == RewardType::Product ? &Products[Rewards[i].ProductIdToGive] : nullptr;
        Rewards[i].Init(info, i, parent, cellTemplate);
    }
    RefreshClaim();
}

// Rebuilds the view from the stored values alone, so it serves both the opening and the moment the
// countdown ends.
void DailyRewardDialogueHandler::RefreshClaim() {
    const int next = PlayerState::GetInt("NextDailyRewardToShowIndex");
    CurrentDailyRewardToShowIndex = PlayerState::GetInt("DailyRewardToShowNow");
    if (CurrentDailyRewardToShowIndex != -1) log::Info("Show Daily Reward On Day{}", CurrentDailyRewardToShowIndex);
    ClaimObjectGlow->Hide();
    int k = -1;
    for (int i = 0; i < Rewards.count(); ++i) {
        DailyRewardUI& cell = *Rewards[i].UI;
        if (i < next) {
            cell.Claimed->Show();
            // k ends as the last claimed rung, or -1 when none is: with next = 2, rungs 0 and 1
            // get the claimed mark and k is 1.
            k = i;
        }
        if (i == CurrentDailyRewardToShowIndex) cell.MarkAsClaim(ClaimObjectGlow.get());
    }
    log::Info("All Rewards Before Day Are Claimed{}", next);
    if (CurrentDailyRewardToShowIndex == -1) {
        const double since = Clock::Now().SecondsSince(SavedTime::Parse(PlayerState::GetString("LastSavedTime")));
        SecondsSinceLastLaunch = static_cast<float>(since);
        // Starting from the real time since the last claim lets a reopened dialogue continue the
        // countdown instead of restarting it.
        SecondsElapsed = since;
        NoClaim->Show();
        Claim->Hide();
    } else {
        NoClaim->Hide();
        Claim->Show();
    }

    // Centre the rung after the last claimed one in the viewport.
    GameObject& row = *RewardCellsParent;
    const auto* layout = row.GetComponent<HorizontalLayoutGroup>();
    const float s = layout ? layout->spacing : 0.0f;
    const auto* cellRect = RewardCellPrefab->GetComponent<RectTransform>();
    const float w = cellRect ? cellRect->width() : 0.0f;
    const Transform* viewport = row.transform().parent();
    const auto* viewportRect = viewport ? viewport->gameObject().GetComponent<RectTransform>() : nullptr;
    const float W = viewportRect ? viewportRect->width() : 0.0f;
    // One step along the row is s + w, and the wanted cell's centre lies k + 1.5 steps in. With
    // spacing 20, cell width 180, viewport 1000 and k = 1 this gives -100 - 400 + 500 = 0; k = 2
    // gives -200, one cell further left. A missing layout or rect counts as 0.
    const float x = -0.5f * (s + w) - static_cast<float>(k + 1) * (s + w) + 0.5f * W;
    row.transform().SetLocalPosition({x, row.transform().localPosition().y, 0});
}

// Rounds to whole milliseconds, then cuts to seconds: 3661.4 gives "01:01:01". Whole days drop
// out, so 90000 seconds (25 hours) gives "01:00:00".
std::string DailyRewardDialogueHandler::FormatCountdown(double remainingSeconds) {
    const auto ms = static_cast<long long>(std::llround(remainingSeconds * 1000.0));
    const long long hours = (ms / 3600000) % 24;
    const long long minutes = (ms / 60000) % 60;
    const long long seconds = (ms / 1000) % 60;
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

void DailyRewardDialogueHandler::OnAfterFrame() {
    if (CurrentDailyRewardToShowIndex != -1) return;
    SecondsElapsed += Time::deltaTime();
    const double remaining = static_cast<double>(HoursToCheckBeforeNextReward) * 3600.0 - SecondsElapsed;
    const auto ms = static_cast<long long>(std::llround(remaining * 1000.0));
    log::Info("Hours {} Minutes {} Seconds {}", (ms / 3600000) % 24, (ms / 60000) % 60, (ms / 1000) % 60);
    // Less than half a millisecond left rounds to 0 and counts as finished. The refresh then reads
    // a due rung other than -1, which stops this countdown at the check at the top.
    if (ms <= 0) {
        PlayerState::SetInt("DailyRewardToShowNow", PlayerState::GetInt("NextDailyRewardToShowIndex"));
        RefreshClaim();
        return;
    }
    TimeDisplay->SetText(FormatCountdown(remaining));
}

void DailyRewardDialogueHandler::ClaimDailyReward() {
    const DateTime now = Clock::Now();
    // The rung comes from the last refresh, so one must be due; RefreshClaim hides the Claim
    // object while the index is -1. Resetting the stored values below does not change which rung
    // is given.
    DailyReward& r = Rewards[CurrentDailyRewardToShowIndex];
    PlayerState::SetString("LastSavedTime", SavedTime::Format(now));
    int n = PlayerState::GetInt("NextDailyRewardToShowIndex") + 1;
    // After the last rung the ladder starts over: with 7 rungs, claiming index 6 gives n = 7,
    // stored as 0.
    if (n >= Rewards.count()) n = 0;
    PlayerState::SetInt("NextDailyRewardToShowIndex", n);
    // Claimed: nothing is due until the countdown runs out, so the dialogue opened again from the menu in
    // this run shows the countdown instead of offering the same rung twice.
    PlayerState::SetInt("DailyRewardToShowNow", -1);
    r.GiveReward();
    Time::SetTimeScale(1);
    gameObject().scene().Destroy(&gameObject());
}

// Closing leaves the stored values alone, so a due rung can still be claimed when the dialogue is
// opened again.
void DailyRewardDialogueHandler::CloseButtonPressed() {
    Time::SetTimeScale(1);
    gameObject().scene().Destroy(&gameObject());
}

// Products is not registered with the other fields; OnStart fills it from the settings.
REGISTER_COMPONENT(DailyRewardDialogueHandler, Rewards, TimeDisplay, Claim, NoClaim, ClaimObjectGlow,
                   RewardCellPrefab, RewardCellsParent);
REGISTER_METHODS(DailyRewardDialogueHandler, RefreshClaim, ClaimDailyReward, CloseButtonPressed);

}  // namespace gw
