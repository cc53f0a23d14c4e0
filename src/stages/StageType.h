#pragma once
// The three kinds of battle: a normal stage, the unknown-area mission and base defence. The
// mode of the battle in progress decides which statistics the spawner hands out and which
// reward table a kill pays.

#include <cstdint>

enum class StageType : std::int32_t {
    일반 = 0,        // normal stage battle
    미확인구역 = 1,  // unknown-area mission
    기지방어전 = 2,  // base defence
};
