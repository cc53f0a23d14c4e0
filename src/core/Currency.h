#pragma once
// The eight currencies of the game. The member names are Korean and are shown to the player
// (a refusal text of the shop begins with the missing currency's name); each currency lives
// under its own progress-store key.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class Currency : std::int32_t {
    골드 = 0,        // gold
    크리스탈 = 1,    // crystal
    혈액샘플 = 2,    // blood sample
    응축된힘 = 3,    // condensed force
    주인의지도 = 4,  // master's map
    주인의휘장 = 5,  // master's insignia
    공격력포션 = 6,  // attack-power (damage) potion, counted in whole potions
    철광석 = 7,      // iron ore
};

inline constexpr int kCurrencyCount = 8;

inline constexpr std::array<Currency, kCurrencyCount> kAllCurrencies = {
    Currency::골드,       Currency::크리스탈,   Currency::혈액샘플,   Currency::응축된힘,
    Currency::주인의지도, Currency::주인의휘장, Currency::공격력포션, Currency::철광석,
};

// False for a value outside the eight members (a cast from a bad number).
bool IsCurrency(Currency currency);
// The member name as the player reads it ("골드"); empty outside the enum.
std::string_view CurrencyName(Currency currency);
// The progress-store key of the amount ("Gold"); empty outside the enum.
std::string_view CurrencyStoreKey(Currency currency);
