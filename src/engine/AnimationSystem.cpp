/*
 * Holds the attached animators as plain pointers and steps them by index, so that event handlers
 * may attach or detach animators in mid-step. One that leaves then becomes a null gap, closed when
 * the step ends.
 */
#include "engine/AnimationSystem.h"

#include <algorithm>

#include "engine/Animator.h"

namespace engine {

AnimationSystem::AnimationSystem() { animators_.reserve(kReservedAnimators); }

void AnimationSystem::Register(Animator& animator) { animators_.push_back(&animator); }

void AnimationSystem::Unregister(Animator& animator) {
    const auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing now would shift the later animators down a place, and the running loop would skip
    // one.
    if (stepping_) {
        *it = nullptr;
        hasGaps_ = true;
    } else {
        animators_.erase(it);
    }
}

int AnimationSystem::animatorCount() const {
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                          [](const Animator* animator) { return animator != nullptr; }));
}

void AnimationSystem::Step(float dt) {
    stepping_ = true;
    // Fixed before the loop: handlers can append animators, which wait for the next step.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i];
        if (animator != nullptr && animator->isActiveAndEnabled()) animator->Step(dt);
    }
    stepping_ = false;
    if (hasGaps_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        hasGaps_ = false;
    }
}

}  // namespace engine
