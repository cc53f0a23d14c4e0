#pragma once
// One offer of the shop: what it contains, how it is paid (a currency, a rewarded advertisement
// or the store's premium purchase), the flag it sets, and its display: the buy button, the
// owned (or repeat) button, the first-grant badge, and for timed offers the lock with its
// countdown. A press checks the cool-down and hands the offer to the ShopManager, which takes
// the payment and makes the grant; the offer itself never credits anything.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Currency.h"
#include "core/NumberFormat.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class ShopItem : public engine::Behaviour {
public:
    enum class PurchaseType : std::int32_t {
        KRW = 0,     // premium: paid in the store, granted by ShopManager::PurchaseSuccess
        AD = 1,      // earned by watching a rewarded advertisement; granted by offer id
        NORMAL = 2,  // paid with the currency and amount of `price`
    };

    struct Reward {
        Currency currency = Currency::골드;
        double value = 0.0;
    };

    // Part of the id of every crystal pack: its first grant is doubled. Case counts: the
    // advertisement offer "CRISTAL" is no pack.
    static constexpr std::string_view kCrystalPackMark = "cristal";
    static constexpr std::string_view kSpecialPackage = "special_package";

    std::string name;                // the offer's title as the shop shows it
    std::string id;                  // selects the special grants; also the key of the offer's flag
    std::vector<Reward> rewards;     // contents of currency-paid and premium offers
    PurchaseType purchaseType = PurchaseType::NORMAL;
    Reward price;                    // what a currency-paid offer costs
    std::string priceLabel;          // what a premium offer costs, as the store writes it
    bool action = false;             // owned once granted: the display switches to the owned state
    bool ablity = false;             // granting the offer sets its flag
    std::vector<ShopItem*> addReward;  // the offers "special_package" contains
    engine::GameObject* firstBuy = nullptr;      // first-grant badge, shown until the flag is 1
    engine::GameObject* buyButton = nullptr;
    engine::GameObject* actionButton = nullptr;  // owned, or (crystal packs) buy again
    bool ad = false;                 // the offer has a cool-down
    std::string timeSaveKey;         // progress-store key of the time its cool-down started
    LocalDateTime lock_Clear_Time;   // local time at which the cool-down ends
    float lock_time = 0.0f;          // seconds of the cool-down, below one day
    engine::GameObject* lock_button = nullptr;  // shown while locked
    engine::Text* t_time = nullptr;             // the remaining cool-down

    // At creation: the display from the flag, then the cool-down of a timed offer.
    void Awake() override;

    // Shows the offer's buttons and badge from its flag (offers that are owned once granted, and
    // crystal packs; the others keep their buttons as built).
    void Refresh();
    // The buy button: a timed offer still locked ignores the press.
    void Buy();
    // Starts a new cool-down now: the time is stored (and the progress store saved) so the lock
    // outlives a restart. The shop calls it when it grants a timed offer.
    void StartCooldown();
    // Reads the stored start of the cool-down (a day ago when there is none) and shows the lock.
    void TimeInit();
    // Shows the buy button when the cool-down is over, otherwise the lock and its countdown.
    void TimeRefresh();
    // Counts down whole seconds from `remainingSeconds` on the lock's label, then unlocks.
    engine::Routine TimeCount(double remainingSeconds);

    bool IsCrystalPack() const { return id.find(kCrystalPackMark) != std::string::npos; }
    // The flag stored under the id is 1.
    bool Granted() const;
    // A timed offer whose cool-down has not ended.
    bool Locked() const;

private:
    engine::RoutineHandle countdown_;
};
