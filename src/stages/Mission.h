#pragma once
// One row of the mission board: the progress-store counter it watches, its ladder of ascending
// targets, the counter of claimed steps, and the labels, bar and buttons of its row. The board
// itself (texts, claiming, ordering) is MissionManager's.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

struct Mission {
    std::string name;
    std::int32_t code = 0;
    std::string descript;  // "{0}" stands for the current target
    engine::Text* t_Title = nullptr;
    engine::Text* t_Descript = nullptr;
    engine::Text* t_Percent = nullptr;
    engine::Image* bar = nullptr;
    std::vector<std::int32_t> values;  // targets, ascending
    std::string valueSaveKey;
    std::string rewardSaveKey;
    engine::Transform* _transform = nullptr;
    engine::GameObject* rewardButton = nullptr;
    engine::GameObject* lockButton = nullptr;
};
