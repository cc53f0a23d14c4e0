#pragma once
// One book of the textbook collection: the statistic it raises per copy, whether it is a
// retention book (shown only as owned or not), the store key of its copies, and its labels.

#include <string>

#include "growth/Stauts.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

struct Textbook {
    std::string name;
    engine::Text* t_Descript = nullptr;
    engine::Text* t_Count = nullptr;
    bool retention = false;
    Stauts GrowType = Stauts::데미지;
    double GrowValue = 0.0;  // percent per copy
    std::string SaveKey;
};
