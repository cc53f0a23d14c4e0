#include "shop/ShopItem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "core/GameStores.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "shop/ShopManager.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"

namespace {

// Seconds between two steps of the countdown.
constexpr float kTick = 1.0f;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr std::int64_t kSecondsPerHour = 60 * 60;
constexpr std::int64_t kSecondsPerMinute = 60;

// The device's local clock, to the millisecond, counted as if it were UTC (the stored stamps
// are plain calendar fields).
std::chrono::sys_time<std::chrono::milliseconds> LocalNowPrecise() {
    return std::chrono::sys_time<std::chrono::milliseconds>(
        engine::Runtime::Get().device().LocalNow().time_since_epoch());
}

// The same clock in whole seconds, as it is stored.
LocalDateTime LocalNow() {
    return NumberFormat::FromSysSeconds(std::chrono::floor<std::chrono::seconds>(LocalNowPrecise()));
}

// Seconds from now until `moment` (negative once it has passed).
double SecondsUntil(const LocalDateTime& moment) {
    const std::chrono::duration<double> left = NumberFormat::ToSysSeconds(moment) - LocalNowPrecise();
    return left.count();
}

}  // namespace

void ShopItem::Awake() {
    Refresh();
    if (ad) TimeInit();
}

bool ShopItem::Granted() const { return GameStores::progress().GetInt(id, 0) == 1; }

bool ShopItem::Locked() const { return ad && SecondsUntil(lock_Clear_Time) >= 0.0; }

void ShopItem::Refresh() {
    if (!action && !IsCrystalPack()) return;
    if (id == kSpecialPackage) {
        // The package is owned as soon as any offer it contains is: it would grant that one twice.
        const bool owned = std::any_of(addReward.begin(), addReward.end(),
                                       [](const ShopItem* contained) { return contained != nullptr && contained->Granted(); });
        if (buyButton == nullptr) return;
        screen::SetShown(buyButton, !owned);
        screen::SetShown(actionButton, owned);
        return;
    }
    const bool owned = Granted();
    screen::SetShown(firstBuy, !owned);
    if (buyButton == nullptr) return;
    screen::SetShown(buyButton, !owned);
    screen::SetShown(actionButton, owned);
}

void ShopItem::Buy() {
    GameSystem::instance().ButtonSound();
    if (Locked()) return;
    ShopManager::instance().Buy(this, purchaseType);
}

void ShopItem::StartCooldown() {
    if (!ad) return;
    KeyValueStore& progress = GameStores::progress();
    progress.SetString(timeSaveKey, NumberFormat::FormatDateTime(LocalNow()));
    progress.Save();
    TimeInit();
}

void ShopItem::TimeInit() {
    LocalDateTime start = NumberFormat::AddSeconds(LocalNow(), -kSecondsPerDay);
    const KeyValueStore& progress = GameStores::progress();
    if (progress.HasKey(timeSaveKey)) {
        if (std::optional<LocalDateTime> stored = NumberFormat::ParseDateTime(progress.GetString(timeSaveKey))) {
            start = *stored;
        } else {
            // A stamp the game cannot read must not lock the offer for good: it counts as none.
            engine::Log::Warning(timeSaveKey + " holds an unreadable time; the offer " + id + " is not locked");
        }
    }
    lock_Clear_Time = NumberFormat::AddSeconds(start, std::lround(lock_time));
    TimeRefresh();
}

void ShopItem::TimeRefresh() {
    StopRoutine(countdown_);
    // Measured on the same local clock as the press, so the countdown ends when the press opens.
    const double remaining = SecondsUntil(lock_Clear_Time);
    if (remaining < 0.0) {
        screen::SetShown(buyButton, true);
        screen::SetShown(lock_button, false);
        return;
    }
    screen::SetShown(lock_button, true);
    screen::SetShown(buyButton, false);
    countdown_ = StartRoutine(TimeCount(remaining));
}

engine::Routine ShopItem::TimeCount(double remainingSeconds) {
    double left = remainingSeconds;
    while (left > 0.0) {
        left -= kTick;
        // The last step of a countdown that started between two whole seconds shows zero,
        // never a negative time.
        const auto shown = static_cast<std::int64_t>(std::floor(std::max(left, 0.0)));
        screen::SetText(t_time, NumberFormat::HoursMinutesSeconds(
                                    static_cast<int>(shown / kSecondsPerHour),
                                    static_cast<int>(shown % kSecondsPerHour / kSecondsPerMinute),
                                    static_cast<int>(shown % kSecondsPerMinute)));
        co_await engine::Wait(kTick);
    }
    screen::SetShown(lock_button, false);
    screen::SetShown(buyButton, true);
}
