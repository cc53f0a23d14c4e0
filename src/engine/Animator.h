#pragma once
// The animation state of one object: the values of its controller's parameters, the state it
// is in and how far that state's clip has played. Each animation step it takes the first
// transition that holds, advances the clip, calls OnAnimationEvent on the object's behaviours
// for the clip events passed, and carries the object forward by the clip's root motion. The
// state machine itself (states, clips, transitions) is the shared AnimatorController.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"

namespace engine {

class Animator : public Cloneable<Animator> {
public:
    // Starts in the controller's default state with every parameter at its default. A null
    // controller behaves as one without parameters or states.
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController& controller() const { return *controller_; }
    const std::shared_ptr<const AnimatorController>& sharedController() const { return controller_; }

    // Parameters by name. An unknown name, or one of the other kind, is logged once and changes
    // nothing; reading it gives false or 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // Bool parameters by id, for callers that set them every frame: BoolId looks the name up
    // once (logging, as above, a name the controller has no bool parameter by) and gives
    // AnimatorController::kNone for it, which the id calls ignore. An id holds for every
    // animator of the same controller.
    int BoolId(std::string_view name) const;
    // Inline: the controllers of every character call these each frame.
    void SetBool(int id, bool value) {
        if (id >= 0 && id < static_cast<int>(values_.size())) Store(id, value ? 1.0f : 0.0f);
    }
    bool GetBool(int id) const {
        return id >= 0 && id < static_cast<int>(values_.size()) && values_[static_cast<std::size_t>(id)] != 0.0f;
    }

    // Jumps to the state and plays it from the start, also when it is the current state.
    void Play(std::string_view stateName);

    // Empty when the controller has no states.
    const std::string& currentStateName() const;
    // The current state's clip, or null when the controller has no states.
    const AnimationClip* currentClip() const;
    // Plays of the current state's clip so far: 0 at the start, 1 after one play; keeps growing
    // over the laps of a looping clip and past the end of one that does not loop.
    float normalizedTime() const;
    // Seconds into the current clip: wrapped for a looping clip, held at the end otherwise.
    float clipTime() const;
    // Clip seconds per game second in the current state.
    float effectiveSpeed() const;

    bool applyRootMotion() const { return applyRootMotion_; }
    void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }

    // One animation step of `dt` game seconds (called by the AnimationSystem).
    void Step(float dt);

protected:
    void OnAttached() override;
    void OnDetaching() override;

private:
    void EnterState(int state);
    // Sets a parameter's value; a change lets the transitions be tested again.
    void Store(int index, float value) {
        float& held = values_[static_cast<std::size_t>(index)];
        if (held != value) settled_ = false;
        held = value;
    }
    int FindParameter(std::string_view name, AnimatorParameterKind kind, std::string_view problem) const;
    // Fires the clip's events in (from, to] of state time, [from, to] on the state's first
    // step. Stops as soon as a handler changed the state or switched the animator off.
    void FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);
    // The state time of the clip's first event after `after`, worked out as FireEvents works
    // out event times; infinity when none is left.
    static double NextEventTime(const AnimationClip& clip, double after);
    bool Dispatch(std::string_view eventName, std::uint32_t serial);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;  // one per controller parameter; bools as 0 or 1
    int state_ = AnimatorController::kNone;
    double stateTime_ = 0.0;  // clip seconds played in the current state, not wrapped
    bool stateStarted_ = false;  // the current state has had its first step
    std::uint32_t stateSerial_ = 0;  // counts state entries, so an event handler's Play is seen
    // State time of the next event of the current clip, so a step that reaches none skips the
    // scan; kEventsUnknown until a full scan of this state has worked it out.
    static constexpr double kEventsUnknown = -1.0;
    double nextEventTime_ = kEventsUnknown;
    // No transition out of the current state held at the last test, none of them waits for an
    // exit time and no value changed since: the next test would find none either.
    bool settled_ = false;
    bool applyRootMotion_ = true;
};

}  // namespace engine
