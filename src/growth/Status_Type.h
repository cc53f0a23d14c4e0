#pragma once
// The three statistics the player trains with stat points.

#include <cstdint>

enum class Status_Type : std::int32_t {
    사격술 = 0,  // shooting: +10 % damage per point
    격투술 = 1,  // fighting: +10 % health per point
    집중력 = 2,  // concentration: +10 critical damage per point
};
