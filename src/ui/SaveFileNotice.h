#pragma once
// Tells the player, in the alert popup, when a store file was found damaged at start and put
// aside (or could not be used at all), so a fresh start never goes unexplained; then, every frame,
// hands on what the stores' writer threads found since (a file that cannot be written now), for
// as long as it lives.

#include "engine/Behaviour.h"

class SaveFileNotice : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};
