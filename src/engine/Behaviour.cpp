/*
 * Starts routines and delayed calls on the scene's scheduler with this behaviour as their owner,
 * and turns a change of the enabled flag into a wake-up or OnDisable.
 */
#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::OnEnabledChanged(bool enabled) {
    // Until the scene has begun, a change of the flag runs no hook from here.
    if (!scene().begun()) return;
    // Switching off before Awake skips OnDisable, so that hook never meets a behaviour that was
    // not set up.
    if (enabled) {
        scene().WakeBehaviour(*this);
    } else if (awoken_) {
        OnDisable();
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy()) return {};  // an inactive object runs nothing
    return scene().scheduler().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { scene().scheduler().Stop(handle); }
bool Behaviour::IsRunning(RoutineHandle handle) const { return scene().scheduler().IsRunning(handle); }
void Behaviour::StopAllRoutines() { scene().scheduler().StopRoutines(this); }

void Behaviour::Invoke(std::string_view key, std::function<void()> call, float delaySeconds) {
    // On an inactive object the call is dropped, not postponed. Only the object is tested, so a
    // disabled behaviour on an active object still gets its call scheduled.
    if (!gameObject().activeInHierarchy()) return;
    scene().scheduler().Invoke(this, key, std::move(call), delaySeconds);
}

void Behaviour::InvokeRepeating(std::string_view key, std::function<void()> call, float delaySeconds,
                                float periodSeconds) {
    if (!gameObject().activeInHierarchy()) return;
    scene().scheduler().InvokeRepeating(this, key, std::move(call), delaySeconds, periodSeconds);
}

void Behaviour::CancelInvoke(std::string_view key) { scene().scheduler().CancelInvoke(this, key); }
void Behaviour::CancelInvoke() { scene().scheduler().CancelInvokes(this); }
bool Behaviour::IsInvoking(std::string_view key) const { return scene().scheduler().IsInvoking(this, key); }

}  // namespace engine
