#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/AnimationSystem.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace engine {

namespace {

const std::shared_ptr<const AnimatorController>& EmptyController() {
    static const auto empty = std::make_shared<const AnimatorController>(AnimatorControllerDefinition{});
    return empty;
}

const std::string kNoStateName;

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(controller != nullptr ? std::move(controller) : EmptyController()) {
    values_.reserve(static_cast<std::size_t>(controller_->parameterCount()));
    for (int i = 0; i < controller_->parameterCount(); ++i) values_.push_back(controller_->parameter(i).defaultValue);
    if (controller_->stateCount() > 0) EnterState(controller_->defaultStateIndex());
}

void Animator::OnAttached() { scene().animation().Register(*this); }

void Animator::OnDetaching() { scene().animation().Unregister(*this); }

int Animator::FindParameter(std::string_view name, AnimatorParameterKind kind, std::string_view problem) const {
    const int index = controller_->ParameterIndex(name);
    if (index == AnimatorController::kNone) {
        controller_->WarnParameterOnce(name, "does not exist");
        return AnimatorController::kNone;
    }
    if (controller_->parameter(index).kind != kind) {
        controller_->WarnParameterOnce(name, problem);
        return AnimatorController::kNone;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int index = FindParameter(name, AnimatorParameterKind::Bool, "is not a bool parameter");
    if (index != AnimatorController::kNone) Store(index, value ? 1.0f : 0.0f);
}

bool Animator::GetBool(std::string_view name) const {
    const int index = FindParameter(name, AnimatorParameterKind::Bool, "is not a bool parameter");
    return index != AnimatorController::kNone && values_[static_cast<std::size_t>(index)] != 0.0f;
}

int Animator::BoolId(std::string_view name) const {
    return FindParameter(name, AnimatorParameterKind::Bool, "is not a bool parameter");
}

void Animator::SetFloat(std::string_view name, float value) {
    const int index = FindParameter(name, AnimatorParameterKind::Float, "is not a float parameter");
    if (index != AnimatorController::kNone) Store(index, value);
}

float Animator::GetFloat(std::string_view name) const {
    const int index = FindParameter(name, AnimatorParameterKind::Float, "is not a float parameter");
    return index != AnimatorController::kNone ? values_[static_cast<std::size_t>(index)] : 0.0f;
}

void Animator::Play(std::string_view stateName) {
    const int index = controller_->StateIndex(stateName);
    if (index == AnimatorController::kNone) {
        controller_->WarnStateOnce(stateName);
        return;
    }
    EnterState(index);
}

void Animator::EnterState(int state) {
    state_ = state;
    stateTime_ = 0.0;
    stateStarted_ = false;
    ++stateSerial_;
    nextEventTime_ = kEventsUnknown;
    settled_ = false;
}

const std::string& Animator::currentStateName() const {
    return state_ == AnimatorController::kNone ? kNoStateName : controller_->state(state_).name;
}

float Animator::normalizedTime() const {
    if (state_ == AnimatorController::kNone) return 0.0f;
    const float length = controller_->state(state_).clip.length;
    return length > 0.0f ? static_cast<float>(stateTime_ / length) : 1.0f;
}

const AnimationClip* Animator::currentClip() const {
    if (controller_ == nullptr || state_ == AnimatorController::kNone) return nullptr;
    return &controller_->state(state_).clip;
}

float Animator::clipTime() const {
    if (state_ == AnimatorController::kNone) return 0.0f;
    const AnimationClip& clip = controller_->state(state_).clip;
    if (clip.loop) return static_cast<float>(std::fmod(stateTime_, static_cast<double>(clip.length)));
    return static_cast<float>(std::min(stateTime_, static_cast<double>(clip.length)));
}

float Animator::effectiveSpeed() const {
    if (state_ == AnimatorController::kNone) return 0.0f;
    const int parameter = controller_->speedParameterIndex(state_);
    const float speed = controller_->state(state_).speed;
    return parameter != AnimatorController::kNone ? speed * values_[static_cast<std::size_t>(parameter)] : speed;
}

void Animator::Step(float dt) {
    if (state_ == AnimatorController::kNone) return;
    if (!settled_) {
        const int next = controller_->NextState(state_, normalizedTime(), values_);
        if (next != AnimatorController::kNone) {
            EnterState(next);
        } else {
            // Without an exit time, only a new value or a new state can open a way out.
            settled_ = !controller_->hasTimedExit(state_);
        }
    }

    const AnimationClip& clip = controller_->state(state_).clip;
    // Clips only play forward: a negative speed holds the clip where it is.
    const double advance = std::max(0.0, static_cast<double>(dt) * static_cast<double>(effectiveSpeed()));
    const double before = stateTime_;
    const bool firstStep = !stateStarted_;
    stateStarted_ = true;
    stateTime_ += advance;
    const double length = clip.length;
    const double played = clip.loop ? advance : std::min(stateTime_, length) - std::min(before, length);

    FireEvents(clip, before, stateTime_, firstStep);

    // The motion of the time played, unless a handler switched the object or the animator off.
    if (!applyRootMotion_ || clip.rootMotionSpeed == 0.0f || played <= 0.0 || !isActiveAndEnabled()) return;
    Transform& moved = transform();
    moved.Translate(moved.forward() * static_cast<float>(static_cast<double>(clip.rootMotionSpeed) * played));
}

void Animator::FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
    if (clip.events.empty()) return;
    // Each later step starts where the last one ended, so no event lies in (from, to] before
    // the next one known.
    if (!includeFrom && nextEventTime_ != kEventsUnknown && to < nextEventTime_) return;
    const std::uint32_t serial = stateSerial_;
    // A handler that stopped the scan leaves the rest of the step unfired and maybe a new state.
    const auto stopped = [&] {
        if (serial == stateSerial_) nextEventTime_ = kEventsUnknown;
    };
    const auto due = [&](double t) { return (t > from || (includeFrom && t >= from)) && t <= to; };
    if (!clip.loop) {
        const double length = clip.length;
        from = std::min(from, length);
        to = std::min(to, length);
        for (const AnimationEvent& event : clip.events) {
            if (due(event.time) && !Dispatch(event.functionName, serial)) return stopped();
        }
        nextEventTime_ = NextEventTime(clip, to);
        return;
    }
    // A looping clip fires the events of every lap the step passes, lap by lap.
    const double length = clip.length;
    for (double lap = std::floor(from / length); lap * length <= to; lap += 1.0) {
        const double lapStart = lap * length;
        for (const AnimationEvent& event : clip.events) {
            const double t = lapStart + static_cast<double>(event.time);
            if (t > to) break;
            if (due(t) && !Dispatch(event.functionName, serial)) return stopped();
        }
    }
    nextEventTime_ = NextEventTime(clip, to);
}

double Animator::NextEventTime(const AnimationClip& clip, double after) {
    if (!clip.loop) {
        // Events past the clip's end never fire: it holds there.
        for (const AnimationEvent& event : clip.events) {
            const double t = event.time;
            if (t > after && t <= clip.length) return t;
        }
        return std::numeric_limits<double>::infinity();
    }
    // Events outside the lap make laps overlap: such a clip is scanned at every step.
    const double length = clip.length;
    if (clip.events.front().time < 0.0f || static_cast<double>(clip.events.back().time) > length) {
        return kEventsUnknown;
    }
    // The lap FireEvents would start the next step in and the two after it (one more than the
    // rounding of lap starts could ever need), in the same arithmetic, so the two agree to the bit.
    const double first = std::floor(after / length);
    double next = std::numeric_limits<double>::infinity();
    for (double lap = first; lap <= first + 2.0; lap += 1.0) {
        const double lapStart = lap * length;
        for (const AnimationEvent& event : clip.events) {
            const double t = lapStart + static_cast<double>(event.time);
            if (t > after) {
                next = std::min(next, t);
                break;
            }
        }
    }
    return next;
}

bool Animator::Dispatch(std::string_view eventName, std::uint32_t serial) {
    GameObject& object = gameObject();
    // By index: a handler may add components to the object.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        auto* behaviour = AsBehaviour(object.components()[i].get());
        if (behaviour == nullptr || !behaviour->isActiveAndEnabled()) continue;
        behaviour->OnAnimationEvent(eventName);
        if (serial != stateSerial_ || !isActiveAndEnabled()) return false;
    }
    return true;
}

}  // namespace engine
