#pragma once
// The kind of an ally. A medic in the first adjutant slot makes the player character heal
// every few seconds; the other kinds only differ in the statistics the soldier lab gives them.

#include <cstdint>

enum class SoldierType : std::int32_t {
    RifleMan = 0,
    Medic = 1,
    Sniper = 2,
    Turret = 3,
};
