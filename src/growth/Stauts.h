#pragma once
// The player's eight statistics, in the order of their records, their weapon-lab upgrades and
// the character screen. The member names are shown to the player in the textbook descriptions.

#include <cstdint>
#include <string_view>

enum class Stauts : std::int32_t {
    데미지 = 0,        // damage per shot
    사격속도 = 1,      // fire rate (attack-animation speed)
    치명타확률 = 2,    // critical chance, percent
    생명력 = 3,        // health
    방어력 = 4,        // defence, taken off each hit
    이동속도 = 5,      // move speed
    치명타데미지 = 6,  // critical damage, percent of the hit
    회피율 = 7,        // evasion, percent
};

inline constexpr int kStautsCount = 8;

// The member's name as the player reads it.
std::string_view StautsName(Stauts stat);
