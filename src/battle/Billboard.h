#pragma once
// Keeps a screen-space element (an enemy's health bar) hovering above a world object, seen
// through the battle camera. Without a target it stays where it is.

#include <cstdint>

#include "engine/Behaviour.h"

namespace engine {
class RectTransform;
class Transform;
}

class Billboard : public engine::Cloneable<Billboard, engine::Behaviour> {
public:
    // Height above the target's origin at which the bar hovers, in world units.
    static constexpr float kHoverHeight = 1.15f;

    engine::Transform* target = nullptr;

    void LateUpdate() override;

private:
    // The object's own rectangle, looked up again only after the scene's hierarchy changed or on
    // another object (a copy keeps its template's answer).
    engine::RectTransform* Rect();

    engine::RectTransform* rect_ = nullptr;
    const engine::GameObject* rectOf_ = nullptr;
    std::uint64_t rectVersion_ = 0;
};
