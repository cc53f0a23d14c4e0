#pragma once
// The unknown-area mode: the selected unknown-area stage, the statistics its zombies and boss
// receive, the rewards earned in the running mission and its result popup. Selecting the stage
// and paying the entry are the mode's base-screen work, built with the other modes.

#include <cstdint>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class UnknownManager : public engine::Behaviour {
public:
    static UnknownManager& instance();

    std::int32_t currentStage = 0;
    std::int32_t rewardBoost = 0;
    engine::GameObject* returnPopup = nullptr;
    double total_TakeBlood = 0.0;
    double total_TakeForce = 0.0;
    double total_TakeInsignia = 0.0;
    engine::Text* t_ReturnTitle = nullptr;
    engine::Text* t_ReturnBlood = nullptr;
    engine::Text* t_ReturnForce = nullptr;
    engine::Text* t_ReturnInsignia = nullptr;
    engine::GameObject* returnButton = nullptr;
    double zombieMaxHP = 0.0;
    double zombieDamage = 0.0;
    float zombieRunSpeed = 0.0f;
    double zombieTakeBlood = 0.0;
    double zombieTakeForce = 0.0;
    double zombieTakeInsignia = 0.0;
    double bossMaxHP = 0.0;
    double bossDamage = 0.0;
    float bossRunSpeed = 0.0f;
    double bossTakeBlood = 0.0;
    double bossTakeForce = 0.0;
    double bossTakeInsignia = 0.0;

    // type 0: the mission failed (the player died), 1: cleared, 2: the player abandons it.
    void ReturnToBase_Popup(std::int32_t type);
};
