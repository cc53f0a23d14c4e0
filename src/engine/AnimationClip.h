#pragma once
// One animation as the game's logic sees it: how long it lasts, whether it loops, how fast it
// carries its object forward, and the named events it raises at given clip times (a firing
// frame, a footstep, the blow of an attack). It holds no poses or curves: drawing the motion is
// the front end's business, and the clip is plain content data copied into controller states.

#include <string>
#include <vector>

namespace engine {

// A named call to the object's behaviours at a point of the clip.
struct AnimationEvent {
    float time = 0.0f;  // clip seconds from the start of the clip
    std::string functionName;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // clip seconds
    bool loop = false;
    // Units per clip second the clip carries its object along the object's forward (+z) axis.
    float rootMotionSpeed = 0.0f;
    std::vector<AnimationEvent> events;
};

}  // namespace engine
