#pragma once
// Steps the scene's animators once per frame, after the routines and before LateUpdate, in the
// order they were attached. Animators register themselves when attached and leave when
// detached; inactive objects and disabled animators are passed over. What one step of an
// animator does is the Animator's business.

#include <cstddef>
#include <vector>

namespace engine {

class Animator;

class AnimationSystem {
public:
    AnimationSystem();

    void Register(Animator& animator);
    void Unregister(Animator& animator);
    int animatorCount() const;

    // Animators attached during the step (an event handler that creates objects) start next step.
    void Step(float dt);

private:
    static constexpr std::size_t kReservedAnimators = 256;  // animators a battle keeps without regrowing

    std::vector<Animator*> animators_;  // attach order; null where one left during a step
    bool stepping_ = false;
    bool hasGaps_ = false;
};

}  // namespace engine
