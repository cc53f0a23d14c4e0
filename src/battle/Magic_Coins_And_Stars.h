#pragma once
// A showcase of the star and coin effects: "Fire1" launches the stars and "Fire2" the coins,
// each shown for 3 seconds and not relaunched while it shows.

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

class Magic_Coins_And_Stars : public engine::Behaviour {
public:
    // Seconds each effect shows.
    static constexpr float kShowSeconds = 3.0f;

    engine::GameObject* starsFX = nullptr;
    engine::GameObject* coinFX = nullptr;
    bool starsActive = false;
    bool coinsActive = false;

    void Awake() override;
    void Update() override;

    engine::Routine LaunchStars();
    engine::Routine LaunchCoins();
};
