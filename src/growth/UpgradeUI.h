#pragma once
// One weapon-lab upgrade: the statistic's increase per level, the gold cost factor, the level
// limit and the store key of its level, with the labels of its row.

#include <cstdint>
#include <string>

namespace engine {
class Text;
}

struct UpgradeUI {
    std::string name;
    engine::Text* t_Title = nullptr;
    engine::Text* t_Descript = nullptr;
    engine::Text* t_ConsomeGold = nullptr;
    std::string GrowType;
    float GrowValue = 0.0f;
    double GoldGrowValue = 0.0;
    double totalConsomeGold = 0.0;
    std::int32_t limit = 0;  // 0: no limit
    std::string SaveKey;
};
