#pragma once
// One row of the mission board: the progress-store counter it watches and its ladder of
// ascending targets. The board itself (texts, claiming, ordering) is MissionManager's.

#include <cstdint>
#include <string>
#include <vector>

struct Mission {
    std::string name;
    std::int32_t code = 0;
    std::string descript;
    std::vector<std::int32_t> values;  // targets, ascending
    std::string valueSaveKey;
    std::string rewardSaveKey;
};
