#pragma once
// The ids of a character's "Run" and "Attack" flags in its animator, for the controllers that
// set them every frame: the names are looked up once, and again only when the animator's
// controller is not the one they were looked up in (it keeps that controller alive, so another
// can never take its place unnoticed). It holds no flag values, the animator does, and it knows
// nothing of when a character runs or attacks.

#include <memory>

#include "engine/Animator.h"

class RunAttackFlags {
public:
    // Brings the ids up to date for `anim`; a pointer compare when they already belong to it.
    void Bind(const engine::Animator& anim) {
        if (controller_.get() != &anim.controller()) LookUp(anim);
    }

    int run() const { return runId_; }
    int attack() const { return attackId_; }

private:
    void LookUp(const engine::Animator& anim);

    std::shared_ptr<const engine::AnimatorController> controller_;
    int runId_ = -1;
    int attackId_ = -1;
};
