#pragma once
// One statistic's record on the character screen: its base value, how it is shown, and the
// total last computed from every source.

#include <string>

namespace engine {
class Text;
}

struct StatusUI {
    std::string name;
    engine::Text* t_Value = nullptr;
    double defaultValue = 0.0;
    bool isFLoat = false;
    bool isPercentage = false;
    double totalValue = 0.0;
};
