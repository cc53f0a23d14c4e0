#pragma once
// Turns an animator's state and clip time into the few pose values the vertex shader bends a
// character with: the stride of a run, the kick of a shot just after the clip's "Shooting"
// event, the lunge of a zombie's bite peaking at its "Attack" event, breathing at rest and the
// fall backwards over the death clip (held at the end). Values are unitless (-1 … 1 or
// 0 … 1); each model's PoseScale says how far they move its limbs. It does not draw.

#include <glm/glm.hpp>

namespace engine {
class Animator;
}

namespace platform {

struct PoseValues {
    glm::vec4 limbs{0.0f};  // stride (-1 … 1), recoil (0 … 1), lunge (0 … 1), breath (-1 … 1)
    glm::vec4 body{0.0f};   // fall (0 … 1), bob (0 … 1), unused, unused
};

class CharacterPose {
public:
    // Game seconds a shot's kick lasts after the "Shooting" event.
    static constexpr float kRecoilSeconds = 0.12f;

    // The still pose (all zero) for a null animator or a state it does not know.
    static PoseValues Of(const engine::Animator* animator);
};

}  // namespace platform
