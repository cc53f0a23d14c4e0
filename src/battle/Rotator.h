#pragma once
// Spins a decoration about its own downward axis.

#include "engine/Behaviour.h"

class Rotator : public engine::Cloneable<Rotator, engine::Behaviour> {
public:
    float rotationSpeed = 0.0f;  // degrees per second

    void Update() override;
};
