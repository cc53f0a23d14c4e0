#pragma once
// The stat-point screen: the points trained in shooting, fighting and concentration, the
// unspent points, and the press that spends one point.

#include <cstdint>

#include "engine/Behaviour.h"

namespace engine {
class Text;
}

class StatusManager : public engine::Behaviour {
public:
    static StatusManager& instance();

    engine::Text* t_shooting = nullptr;
    engine::Text* t_fighting = nullptr;
    engine::Text* t_concentration = nullptr;
    engine::Text* t_StatPoint = nullptr;

    void Awake() override;

    void Refresh();
    // Spends one point on the Status_Type `type`.
    void Plus(std::int32_t type);
};
