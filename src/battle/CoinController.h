#pragma once
// Sits on each coin effect: once shown, it gives itself back to the coin pool a second later.

#include "engine/Behaviour.h"

class CoinController : public engine::Cloneable<CoinController, engine::Behaviour> {
public:
    // Seconds a coin effect shows.
    static constexpr float kShowSeconds = 1.0f;

    void OnEnable() override;
    void ReUse();
};
