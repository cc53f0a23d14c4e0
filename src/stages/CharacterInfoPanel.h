#pragma once
// The small character information panel that stands beside the unknown-area window and the
// special laboratory: the player's statistics as the character screen shows them, copied each
// time the panel opens, so the player can weigh them against the area's zombies. It goes away by
// itself once none of the windows it accompanies is open. Nickname and level labels are bound to
// their own managers; computing the statistics is the character screen's.

#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class CharacterInfoPanel : public engine::Behaviour {
public:
    // One value label per statistic of the character screen, in its order.
    std::vector<engine::Text*> t_Values;
    // The windows the panel is shown beside.
    std::vector<engine::GameObject*> windows;

    void OnEnable() override;
    void Update() override;
};
