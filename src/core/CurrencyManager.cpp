/*
 * Credits and debits follow one path: refuse a value outside the enum, look up the store key, read
 * the amount, write the new one, then redraw that currency's labels from the store. Damage potions
 * are stored as 32-bit integers and the other currencies as doubles, and each branch must keep to
 * its type because the store does not convert between them. Nothing here calls Save, so a change
 * stays in the store's memory until a Save is made elsewhere. Awake must run before iron is
 * credited or read, since it repairs that entry's type.
 */
#include "core/CurrencyManager.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace {

// Whole potions in a value, truncated toward zero. Values beyond the 32-bit range saturate
// instead of wrapping, and NaN counts as none.
std::int32_t WholePotions(double value) {
    // NaN fails both range tests below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    // The limits are tested before the cast because casting an out-of-range double is undefined.
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // Adding in 64 bits keeps the sum exact until it is clamped: 2147483647 + 1 is 2147483648 here
    // and returns as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace

CurrencyManager& CurrencyManager::instance() { return engine::Scene::Current().Instance<CurrencyManager>(); }

const std::array<std::string, 103>& CurrencyManager::CurrencyUnits() { return NumberFormat::CurrencyUnits(); }

std::string CurrencyManager::ToCurrencyString(double number) { return NumberFormat::ToCurrencyString(number); }
std::string CurrencyManager::Comma_Set(double value) { return NumberFormat::Comma_Set(value); }

std::vector<engine::Text*>& CurrencyManager::Labels(Currency currency) {
    // With no default label, compilers that check enum switches can point out a currency added
    // without a list.
    switch (currency) {
        case Currency::골드: return t_Golds;
        case Currency::크리스탈: return t_Crital;
        case Currency::혈액샘플: return t_Blood;
        case Currency::응축된힘: return t_Force;
        case Currency::주인의지도: return t_BossMap;
        case Currency::주인의휘장: return t_Insignia;
        case Currency::공격력포션: return t_DamagePotion;
        case Currency::철광석: return t_Iron;
    }
    return t_Golds;  // not reached: callers check IsCurrency first
}

bool CurrencyManager::Increase(Currency currency, double value) {
    if (!IsCurrency(currency)) return false;
    KeyValueStore& store = GameStores::progress();
    const std::string_view key = CurrencyStoreKey(currency);
    if (currency == Currency::공격력포션) {
        store.SetInt(key, SaturatingAdd(store.GetInt(key, 0), WholePotions(value)));
    } else {
        store.SetDouble(key, store.GetDouble(key, 0.0) + value);
    }
    RefreshLabels(currency);
    return true;
}

bool CurrencyManager::Decrease(Currency currency, double value) {
    if (!IsCurrency(currency)) return false;
    KeyValueStore& store = GameStores::progress();
    const std::string_view key = CurrencyStoreKey(currency);
    if (currency == Currency::공격력포션) {
        const std::int32_t count = store.GetInt(key, 0);
        const std::int32_t asked = WholePotions(value);
        // The comparison uses whole potions, so asking for 3.7 with 3 stored takes 3 and leaves 0.
        if (count < asked) return false;
        store.SetInt(key, SaturatingAdd(count, -asked));
    } else {
        const double amount = store.GetDouble(key, 0.0);
        // Written as "value > amount", the test would let NaN through and the subtraction would
        // store NaN as the balance.
        if (!(value <= amount)) return false;  // NaN is refused too
        store.SetDouble(key, amount - value);
    }
    RefreshLabels(currency);
    return true;
}

double CurrencyManager::GetValue(Currency currency) const {
    if (!IsCurrency(currency)) return 0.0;
    const KeyValueStore& store = GameStores::progress();
    const std::string_view key = CurrencyStoreKey(currency);
    if (currency == Currency::공격력포션) return static_cast<double>(store.GetInt(key, 0));
    return store.GetDouble(key, 0.0);
}

void CurrencyManager::RefreshLabels(Currency currency) {
    // Read back from the store, so the labels show what was kept after truncation or saturation
    // rather than what was asked for.
    const double amount = GetValue(currency);
    const std::string text = currency == Currency::크리스탈 ? Comma_Set(amount) : ToCurrencyString(amount);
    for (engine::Text* label : Labels(currency)) {
        if (label != nullptr) label->SetText(text);
    }
}

void CurrencyManager::ConvertIronEntry() {
    KeyValueStore& store = GameStores::progress();
    const StoreRead<double> read = store.TryGetDouble(StoreKey::Iron);
    if (!read.wrongType()) return;
    // Older versions stored iron as an int; a 64-bit entry (written by a cloud row) keeps its
    // amount too rather than being read as 0.
    const double old = read.storedType() == StoreType::Long
                           ? static_cast<double>(store.GetLong(StoreKey::Iron, 0))
                           : static_cast<double>(store.GetInt(StoreKey::Iron, 0));
    // No Save comes between the two calls, so the writer is handed one Put with the double, not a
    // deletion first.
    store.DeleteKey(StoreKey::Iron);
    store.SetDouble(StoreKey::Iron, old);
}

void CurrencyManager::Awake() {
    for (Currency currency : kAllCurrencies) {
        // Conversion comes before the first read of iron as a double. With an integer 500 still
        // stored, the label would show 0 and a credit of 10 would leave 10 instead of 510.
        if (currency == Currency::철광석) ConvertIronEntry();
        RefreshLabels(currency);
    }
}
