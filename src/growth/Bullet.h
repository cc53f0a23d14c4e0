#pragma once
// One bullet kind of the bullet lab: its damage bonus and how it grows, its prices in blood
// samples, the store key of its level, and the labels and buttons of its row.

#include <string>

namespace engine {
class GameObject;
class Text;
}  // namespace engine

struct Bullet {
    std::string name;
    engine::Text* t_Title = nullptr;
    engine::Text* t_Damage = nullptr;
    engine::Text* t_ConsomeBlood = nullptr;
    engine::Text* t_EquipButton = nullptr;
    double defaultValue = 0.0;  // damage bonus in percent at the first owned level
    float GrowValue = 0.0f;
    double learnValue = 0.0;
    double BloodGrowValue = 0.0;
    std::string SaveKey;
    engine::GameObject* equipButton = nullptr;
    engine::GameObject* learnButton = nullptr;
    engine::GameObject* levelUpButton = nullptr;
};
