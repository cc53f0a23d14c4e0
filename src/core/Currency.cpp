/*
 * Looks up a currency's displayed name and store key in one table indexed by the enum value. Both
 * lookups check the range first, so a bad value gives an empty view.
 */
#include "core/Currency.h"

#include "core/StoreKeys.h"

namespace {

struct CurrencyInfo {
    std::string_view name;
    std::string_view storeKey;
};

// Rows must follow the order of the enum values: 철광석 is 7 and reads the eighth row.
constexpr std::array<CurrencyInfo, kCurrencyCount> kInfo = {{
    {"골드", StoreKey::Gold},
    {"크리스탈", StoreKey::Cristal},
    {"혈액샘플", StoreKey::Blood},
    {"응축된힘", StoreKey::Force},
    {"주인의지도", StoreKey::BossMap},
    {"주인의휘장", StoreKey::Insignia},
    {"공격력포션", StoreKey::DamagePotion},
    {"철광석", StoreKey::Iron},
}};

}  // namespace

bool IsCurrency(Currency currency) {
    const auto index = static_cast<std::int32_t>(currency);
    return index >= 0 && index < kCurrencyCount;
}

std::string_view CurrencyName(Currency currency) {
    return IsCurrency(currency) ? kInfo[static_cast<std::size_t>(currency)].name : std::string_view{};
}

std::string_view CurrencyStoreKey(Currency currency) {
    return IsCurrency(currency) ? kInfo[static_cast<std::size_t>(currency)].storeKey : std::string_view{};
}
