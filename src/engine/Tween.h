#pragma once
// The scene's tweens: colour fades of UI elements and position shakes of objects, advanced once
// a frame by game time, so a time scale of 0 holds them. A fade moves a Graphic's colour in a
// straight line to a target and may call a function once on arrival; a shake jolts an object
// around the local position it had when the shake began and puts it back exactly at the end.
// Tweens keep running on inactive objects; they end, without touching it again, when their
// target's object is destroyed. It is not a general animation system (that is the Animator).

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Random.h"

namespace engine {

class GameObject;
class Graphic;
class Transform;

// A running tween; 0 is none. Ids are never reused within a scene.
using TweenId = std::uint32_t;

class TweenSystem {
public:
    static constexpr TweenId kNoTween = 0;

    TweenSystem();

    // Fades the graphic from its colour now to `to` over `seconds` of game time (0 or less: at
    // the next step). `onComplete` runs once, after the final colour is set, and may start new
    // tweens. A new fade of the same graphic replaces one still running, whose completion is then
    // never called: the latest request decides the colour and what follows it. Nothing starts on
    // an object that is being destroyed.
    TweenId ColorFade(Graphic& graphic, glm::vec4 to, float seconds, std::function<void()> onComplete = {});
    // Shakes the local position by up to `strength` on each axis, fading out over `seconds`. A
    // new shake of a transform already shaking starts over around the original rest position.
    // Nothing starts for a duration of 0 or less, or on an object that is being destroyed.
    TweenId ShakePosition(Transform& transform, glm::vec3 strength, float seconds);

    // Ends tweens early without their completion. A killed shake puts its object back at rest;
    // a killed fade leaves the colour where it is.
    void Kill(TweenId id);
    void Kill(const Graphic& graphic);
    void Kill(const Transform& transform);
    bool IsActive(TweenId id) const;
    int activeCount() const;
    // The object is leaving the scene (destroyed, or put back for reuse): its fades and shakes
    // end without touching it.
    void Forget(const GameObject& object);

    // Advances every tween by `dt` game seconds. Tweens started during the step (by a
    // completion) take their first step in the next one.
    void Step(float dt);

private:
    enum class Kind { ColorFade, Shake };
    struct Tween {
        TweenId id = kNoTween;
        Kind kind = Kind::ColorFade;
        bool alive = true;
        Graphic* graphic = nullptr;      // fades
        glm::vec4 fromColor{0.0f};
        glm::vec4 toColor{0.0f};
        Transform* transform = nullptr;  // shakes
        glm::vec3 restPosition{0.0f};
        glm::vec3 strength{0.0f};
        float duration = 0.0f;           // game seconds
        double elapsed = 0.0;            // game seconds
        std::function<void()> onComplete;
    };

    TweenId NextId();
    void End(Tween& tween, bool restore);
    void StepShake(Tween& tween, float dt, bool done);

    std::vector<Tween> tweens_;  // start order; dead entries leave at the end of a step
    Random random_;              // the shakes' own chance, apart from the game's draws
    TweenId nextId_ = 1;
};

}  // namespace engine
