#pragma once
// The shared definition of an animation state machine: the parameters an animator carries, the
// states with their clips and speeds, the transitions between states and the state an animator
// starts in. It is built once from content, with every name resolved to an index, and is then
// shared read-only by all the animators that use it. The values of the parameters and the
// current state of one object live in that object's Animator, not here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"

namespace engine {

enum class AnimatorParameterKind { Bool, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    float defaultValue = 0.0f;  // a bool parameter is true when this is not zero

    static AnimatorParameter Bool(std::string name, bool value = false);
    static AnimatorParameter Float(std::string name, float value = 0.0f);
};

enum class AnimatorConditionMode { IsTrue, IsFalse, Greater, Less };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::IsTrue;
    float threshold = 0.0f;  // for Greater and Less; strict comparisons

    static AnimatorCondition IsTrue(std::string parameter);
    static AnimatorCondition IsFalse(std::string parameter);
    static AnimatorCondition Greater(std::string parameter, float threshold);
    static AnimatorCondition Less(std::string parameter, float threshold);
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1.0f;          // multiplier of the clip's playback rate
    std::string speedParameter;  // a float parameter that multiplies the speed; empty for none
};

struct AnimatorTransition {
    std::string from;  // a state's name, or AnimatorController::kAnyState
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    // Normalised time of the current state (1 is one play of its clip) that must be reached
    // before the conditions count.
    std::optional<float> exitTime;
    // Any-state transitions only: whether the transition may restart the state it leads to.
    // Off by default, or a held condition would restart its state on every step.
    bool canTransitionToSelf = false;
};

// The content of a controller. Loaders fill the lists; code that builds one by hand chains the
// Add calls.
struct AnimatorControllerDefinition {
    AnimatorControllerDefinition() = default;
    explicit AnimatorControllerDefinition(std::string controllerName) : name(std::move(controllerName)) {}

    std::string name;  // for log lines
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // evaluated in this order
    std::string defaultState;                     // empty: the first state

    AnimatorControllerDefinition& AddBool(std::string parameter, bool value = false);
    AnimatorControllerDefinition& AddFloat(std::string parameter, float value = 0.0f);
    AnimatorControllerDefinition& AddState(std::string state, AnimationClip clip, float speed = 1.0f,
                                           std::string speedParameter = {});
    AnimatorControllerDefinition& AddTransition(std::string from, std::string to,
                                                std::vector<AnimatorCondition> conditions,
                                                std::optional<float> exitTime = std::nullopt,
                                                bool canTransitionToSelf = false);
    AnimatorControllerDefinition& SetDefaultState(std::string state);
};

class AnimatorController {
public:
    static constexpr std::string_view kAnyState = "Any State";
    static constexpr int kNone = -1;

    // Resolves every name. A transition that names an unknown state or parameter, or tests a
    // parameter of the wrong kind, is logged and left out: half a condition would fire at the
    // wrong moment. An unknown speed parameter is logged and ignored.
    explicit AnimatorController(AnimatorControllerDefinition definition);

    const std::string& name() const { return name_; }

    int parameterCount() const { return static_cast<int>(parameters_.size()); }
    const AnimatorParameter& parameter(int index) const { return parameters_[static_cast<std::size_t>(index)]; }
    int ParameterIndex(std::string_view name) const;

    int stateCount() const { return static_cast<int>(states_.size()); }
    const AnimatorState& state(int index) const { return states_[static_cast<std::size_t>(index)].definition; }
    int StateIndex(std::string_view name) const;
    // The float parameter that multiplies the state's speed, or kNone.
    int speedParameterIndex(int state) const { return states_[static_cast<std::size_t>(state)].speedParameter; }
    int defaultStateIndex() const { return defaultState_; }
    // Whether a transition out of the state waits for an exit time, so that the mere passing of
    // time can make it hold.
    bool hasTimedExit(int state) const { return states_[static_cast<std::size_t>(state)].timedExit; }

    // The state that the first transition out of `current` (its own or an any-state one) whose
    // exit time is reached and whose conditions all hold leads to, or kNone. `values` holds one
    // value per parameter, bools as 0 or 1.
    int NextState(int current, float normalizedTime, std::span<const float> values) const;

    // Logs a request for a parameter or state this controller does not have, once per name, so
    // a pool of objects with the same mistake writes one line.
    void WarnParameterOnce(std::string_view name, std::string_view problem) const;
    void WarnStateOnce(std::string_view name) const;

private:
    struct Condition {
        int parameter;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from;  // kNone for any state
        int to;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;
        bool canTransitionToSelf;
    };
    struct State {
        AnimatorState definition;
        int speedParameter;
        // The transitions that may leave this state (its own and the any-state ones that can
        // lead elsewhere or back to it), in evaluation order, so a step tests only these.
        std::vector<int> exits;
        bool timedExit;  // one of the exits has an exit time
    };

    bool Resolve(const AnimatorTransition& transition, Transition& out) const;
    bool Takes(const Transition& transition, float normalizedTime, std::span<const float> values) const;

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    int defaultState_ = kNone;
    mutable std::vector<std::string> warnedParameters_;
    mutable std::vector<std::string> warnedStates_;
};

}  // namespace engine
