/*
 * Turns a definition written with names into a state machine that runs on indices, and picks the
 * next state for an animator. The constructor takes over the parameters, prepares the states,
 * resolves the transitions against both and finally gives each state the list of transitions that
 * can leave it. Definition parts that do not fit are logged and then replaced or left out, so the
 * queries afterwards rely on valid indices. NextState keeps no play state: the caller passes in
 * its current state, its normalized time and its parameter values, which lets many animators share
 * one controller.
 */
#include "engine/AnimatorController.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

// A bool is stored as 1 or 0, so parameters of both kinds fit in one array of floats.
AnimatorParameter AnimatorParameter::Bool(std::string name, bool value) {
    return {std::move(name), AnimatorParameterKind::Bool, value ? 1.0f : 0.0f};
}

AnimatorParameter AnimatorParameter::Float(std::string name, float value) {
    return {std::move(name), AnimatorParameterKind::Float, value};
}

AnimatorCondition AnimatorCondition::IsTrue(std::string parameter) {
    return {std::move(parameter), AnimatorConditionMode::IsTrue, 0.0f};
}

AnimatorCondition AnimatorCondition::IsFalse(std::string parameter) {
    return {std::move(parameter), AnimatorConditionMode::IsFalse, 0.0f};
}

AnimatorCondition AnimatorCondition::Greater(std::string parameter, float threshold) {
    return {std::move(parameter), AnimatorConditionMode::Greater, threshold};
}

AnimatorCondition AnimatorCondition::Less(std::string parameter, float threshold) {
    return {std::move(parameter), AnimatorConditionMode::Less, threshold};
}

AnimatorControllerDefinition& AnimatorControllerDefinition::AddBool(std::string parameter, bool value) {
    parameters.push_back(AnimatorParameter::Bool(std::move(parameter), value));
    return *this;
}

AnimatorControllerDefinition& AnimatorControllerDefinition::AddFloat(std::string parameter, float value) {
    parameters.push_back(AnimatorParameter::Float(std::move(parameter), value));
    return *this;
}

AnimatorControllerDefinition& AnimatorControllerDefinition::AddState(std::string state, AnimationClip clip, float speed,
                                                                     std::string speedParameter) {
    states.push_back({std::move(state), std::move(clip), speed, std::move(speedParameter)});
    return *this;
}

// The order of the calls matters: when several transitions hold at once, the one added first is
// taken.
AnimatorControllerDefinition& AnimatorControllerDefinition::AddTransition(std::string from, std::string to,
                                                                          std::vector<AnimatorCondition> conditions,
                                                                          std::optional<float> exitTime,
                                                                          bool canTransitionToSelf) {
    transitions.push_back({std::move(from), std::move(to), std::move(conditions), exitTime, canTransitionToSelf});
    return *this;
}

AnimatorControllerDefinition& AnimatorControllerDefinition::SetDefaultState(std::string state) {
    defaultState = std::move(state);
    return *this;
}

namespace {

bool IsBoolMode(AnimatorConditionMode mode) {
    return mode == AnimatorConditionMode::IsTrue || mode == AnimatorConditionMode::IsFalse;
}

// The bool modes ignore the threshold. Greater and Less are strict: with a threshold of 0.1, a
// value of exactly 0.1 satisfies neither.
bool Holds(AnimatorConditionMode mode, float value, float threshold) {
    switch (mode) {
        case AnimatorConditionMode::IsTrue: return value != 0.0f;
        case AnimatorConditionMode::IsFalse: return value == 0.0f;
        case AnimatorConditionMode::Greater: return value > threshold;
        case AnimatorConditionMode::Less: return value < threshold;
    }
    return false;
}

}  // namespace

AnimatorController::AnimatorController(AnimatorControllerDefinition definition)
    : name_(std::move(definition.name)), parameters_(std::move(definition.parameters)) {
    states_.reserve(definition.states.size());
    for (AnimatorState& state : definition.states) {
        // The scans in Animator stop at the first event beyond the step, so they depend on this
        // order. Events with equal times keep the order of the definition.
        AnimationClip& clip = state.clip;
        // Events fire in time order within a step, whatever order the content lists them in.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        if (clip.length <= 0.0f) {
            // A clip without length cannot loop: it would wrap endlessly within one step.
            Log::Warning("animator controller " + name_ + ": clip " + clip.name + " of state " + state.name +
                         " has no length; it plays as a single instant");
            // At length 0 Animator::normalizedTime gives 1 from the start, so an exit time of 1 or
            // less is met at the first test.
            clip.length = 0.0f;
            clip.loop = false;
        }
        // While this stays kNone, the state plays at its fixed speed; otherwise Animator
        // multiplies that speed by the parameter's value.
        int speedParameter = kNone;
        if (!state.speedParameter.empty()) {
            speedParameter = ParameterIndex(state.speedParameter);
            if (speedParameter == kNone || parameters_[static_cast<std::size_t>(speedParameter)].kind !=
                                               AnimatorParameterKind::Float) {
                Log::Warning("animator controller " + name_ + ": state " + state.name + " has speed parameter " +
                             state.speedParameter + ", which is not a float parameter; it is ignored");
                speedParameter = kNone;
            }
        }
        // The state is moved from here, so the warnings above must read its names first. Its exits
        // can only be filled in once the transitions are resolved.
        states_.push_back({std::move(state), speedParameter, {}, false});
    }

    // Every state has to be in place by now, because a transition may lead to one listed after its
    // source.
    transitions_.reserve(definition.transitions.size());
    for (const AnimatorTransition& transition : definition.transitions) {
        Transition resolved;
        if (Resolve(transition, resolved)) transitions_.push_back(std::move(resolved));
    }
    // Sorting the transitions by state once spares each test the ones that cannot apply. With
    // three states, an any-state transition to state 2 joins the exits of 0 and 1, and those of 2
    // only if it may lead to itself. Walking the transitions in order keeps their priority within
    // each list.
    for (std::size_t s = 0; s < states_.size(); ++s) {
        const int current = static_cast<int>(s);
        for (std::size_t t = 0; t < transitions_.size(); ++t) {
            const Transition& transition = transitions_[t];
            // The self flag counts for any-state transitions only; one that names the same state
            // as source and target is always among its exits.
            const bool leaves = transition.from == kNone ? transition.to != current || transition.canTransitionToSelf
                                                         : transition.from == current;
            if (!leaves) continue;
            states_[s].exits.push_back(static_cast<int>(t));
            // Time alone can open such an exit, so an Animator in this state has to keep testing
            // even when no parameter changes.
            if (transition.exitTime.has_value()) states_[s].timedExit = true;
        }
    }

    if (!states_.empty()) {
        defaultState_ = definition.defaultState.empty() ? 0 : StateIndex(definition.defaultState);
        if (defaultState_ == kNone) {
            Log::Warning("animator controller " + name_ + ": default state " + definition.defaultState +
                         " does not exist; the first state is the default");
            defaultState_ = 0;
        }
    }
}

// Translates one transition's names into indices. On false the caller discards `out`, which may be
// partly filled. A single bad condition drops the whole transition, since without that condition
// it would be taken more often than defined.
bool AnimatorController::Resolve(const AnimatorTransition& transition, Transition& out) const {
    const std::string where = "animator controller " + name_ + ": transition " + transition.from + " -> " +
                              transition.to + " ";
    // kNone as the source means any state. An unknown source name gives kNone too, so it must be
    // refused below or it would apply everywhere.
    out.from = kNone;
    if (transition.from != kAnyState) {
        out.from = StateIndex(transition.from);
        if (out.from == kNone) {
            Log::Warning(where + "starts from an unknown state; it is left out");
            return false;
        }
    }
    out.to = StateIndex(transition.to);
    if (out.to == kNone) {
        Log::Warning(where + "leads to an unknown state; it is left out");
        return false;
    }
    out.conditions.reserve(transition.conditions.size());
    for (const AnimatorCondition& condition : transition.conditions) {
        const int parameter = ParameterIndex(condition.parameter);
        if (parameter == kNone) {
            Log::Warning(where + "tests the unknown parameter " + condition.parameter + "; it is left out");
            return false;
        }
        const bool isBool = parameters_[static_cast<std::size_t>(parameter)].kind == AnimatorParameterKind::Bool;
        if (isBool != IsBoolMode(condition.mode)) {
            Log::Warning(where + "tests the parameter " + condition.parameter + " as the wrong kind; it is left out");
            return false;
        }
        out.conditions.push_back({parameter, condition.mode, condition.threshold});
    }
    out.exitTime = transition.exitTime;
    out.canTransitionToSelf = transition.canTransitionToSelf;
    return true;
}

// A linear search in which the first of two equal names wins. The index is also the parameter's
// place in the values each Animator holds.
int AnimatorController::ParameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return kNone;
}

// Finds only the states added so far, so the constructor calls it after its loop over the states.
int AnimatorController::StateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].definition.name == name) return static_cast<int>(i);
    }
    return kNone;
}

// The time is not wrapped: an exit time of 0.9 on a 2 second clip opens at 1.8 seconds and stays
// open through later laps. A transition without conditions holds as soon as its exit time allows,
// or at once if it has none. `values` needs one entry per parameter, as the indices are not
// checked here.
bool AnimatorController::Takes(const Transition& transition, float normalizedTime,
                               std::span<const float> values) const {
    if (transition.exitTime.has_value() && normalizedTime < *transition.exitTime) return false;
    return std::all_of(transition.conditions.begin(), transition.conditions.end(), [&](const Condition& condition) {
        return Holds(condition.mode, values[static_cast<std::size_t>(condition.parameter)], condition.threshold);
    });
}

// Returns the target of the first transition that holds, or kNone to stay. The target can be
// `current` itself, which makes Animator start that state again.
int AnimatorController::NextState(int current, float normalizedTime, std::span<const float> values) const {
    if (current >= 0 && current < stateCount()) {
        for (const int t : states_[static_cast<std::size_t>(current)].exits) {
            const Transition& transition = transitions_[static_cast<std::size_t>(t)];
            if (Takes(transition, normalizedTime, values)) return transition.to;
        }
        return kNone;
    }
    // No state of this controller: only the any-state transitions can lead anywhere.
    for (const Transition& transition : transitions_) {
        if (transition.from == kNone && transition.to != current && Takes(transition, normalizedTime, values)) {
            return transition.to;
        }
    }
    return kNone;
}

// The list of names belongs to the controller, so a mistake made by many animators sharing it is
// logged once. Only the name is compared: a second, different problem with the same parameter
// stays silent.
void AnimatorController::WarnParameterOnce(std::string_view name, std::string_view problem) const {
    if (std::find(warnedParameters_.begin(), warnedParameters_.end(), name) != warnedParameters_.end()) return;
    warnedParameters_.emplace_back(name);
    Log::Warning("animator controller " + name_ + ": parameter " + std::string(name) + " " + std::string(problem) +
                 "; nothing changed");
}

void AnimatorController::WarnStateOnce(std::string_view name) const {
    if (std::find(warnedStates_.begin(), warnedStates_.end(), name) != warnedStates_.end()) return;
    warnedStates_.emplace_back(name);
    Log::Warning("animator controller " + name_ + ": unknown state " + std::string(name) + "; nothing changed");
}

}  // namespace engine
