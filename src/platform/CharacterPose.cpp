#include "platform/CharacterPose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"

namespace platform {

namespace {

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// Clip seconds since the event, counting round the loop for a looping clip (negative before
// the event otherwise).
float SinceEvent(const engine::AnimationClip& clip, float eventTime, float clipTime) {
    float since = clipTime - eventTime;
    if (clip.loop && since < 0.0f) since += clip.length;
    return since;
}

void Attack(const engine::AnimationClip& clip, float t, PoseValues& pose) {
    for (const engine::AnimationEvent& event : clip.events) {
        if (event.functionName == "Shooting") {
            const float since = SinceEvent(clip, event.time, t);
            if (since >= 0.0f && since < CharacterPose::kRecoilSeconds) {
                pose.limbs.y = 1.0f - since / CharacterPose::kRecoilSeconds;
            }
        } else if (event.functionName == "Attack") {
            // Wind up from the start of the clip to the blow, then recover over the rest.
            const float recover = clip.length - event.time;
            pose.limbs.z = t <= event.time ? Smooth(event.time > 0.0f ? t / event.time : 1.0f)
                                           : 1.0f - Smooth(recover > 0.0f ? (t - event.time) / recover : 1.0f);
        }
    }
}

}  // namespace

PoseValues CharacterPose::Of(const engine::Animator* animator) {
    PoseValues pose;
    if (animator == nullptr) return pose;
    const engine::AnimationClip* clip = animator->currentClip();
    if (clip == nullptr || !(clip->length > 0.0f)) return pose;
    const float t = animator->clipTime();
    const float phase = t / clip->length;
    const std::string& state = animator->currentStateName();
    if (state == "Run") {
        const float stride = std::sin(glm::two_pi<float>() * phase);
        pose.limbs.x = stride;
        // Highest as the legs pass each other.
        pose.body.y = 1.0f - stride * stride;
    } else if (state == "Idle") {
        pose.limbs.w = std::sin(glm::two_pi<float>() * phase);
    } else if (state == "Attack") {
        Attack(*clip, t, pose);
    } else if (state == "Death") {
        pose.body.x = Smooth(phase);
    }
    return pose;
}

}  // namespace platform
