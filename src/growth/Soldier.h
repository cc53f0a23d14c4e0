#pragma once
// One soldier kind of the soldier lab: its damage and fire rate as percentages of the player's,
// how they grow, its prices in condensed force, the store key of its level, and the labels and
// buttons of its row.

#include <string>

namespace engine {
class GameObject;
class Text;
}  // namespace engine

struct Soldier {
    std::string name;
    engine::Text* t_Title = nullptr;
    engine::Text* t_Damage = nullptr;
    engine::Text* t_Speed = nullptr;
    engine::Text* t_ConsomeForce = nullptr;
    engine::Text* t_EquipButton = nullptr;
    double defaultValue = 0.0;
    double defaultValue_Speed = 0.0;
    float GrowValue = 0.0f;
    float GrowValue_Speed = 0.0f;
    double learnValue = 0.0;
    double ForceGrowValue = 0.0;
    std::string SaveKey;
    engine::GameObject* equipButton = nullptr;
    engine::GameObject* learnButton = nullptr;
    engine::GameObject* levelUpButton = nullptr;
};
