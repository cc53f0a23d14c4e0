#pragma once
// A visual effect's timing as the game's logic sees it: how long one play of the effect lasts.
// Short-lived effects (a muzzle flash) are destroyed once that time has passed. It holds no
// particles, emission or looks: drawing the effect is the front end's job.

#include "engine/Component.h"

namespace engine {

class ParticleSystem : public Cloneable<ParticleSystem> {
public:
    float duration = 1.0f;  // seconds of game time one play lasts
};

}  // namespace engine
