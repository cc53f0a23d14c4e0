#pragma once
// Leaves the game on the back key: every frame it looks whether the key went down in that frame
// and then quits at once, without asking (the stores are saved on the way out). It knows nothing
// of popups or screens.

#include "engine/Behaviour.h"

class Quit : public engine::Behaviour {
public:
    void Update() override;
};
