#pragma once
// Who fired a shot. A projectile carries this into the enemy's contact rule, which finds the
// shooter's weapon (and so the damage of the hit) through it.

#include <cstdint>

enum class Users : std::int32_t {
    플레이어 = 0,  // the player character
    부관 = 1,      // the first adjutant
    부관2 = 2,     // the second adjutant
    터렛 = 3,      // the base-defence turret
};
