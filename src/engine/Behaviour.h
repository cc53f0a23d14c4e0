#pragma once
// Base of the game's scripts. The scene calls the hooks: Awake when the object first becomes
// active, OnEnable / OnDisable as it is switched on and off, Start before its first Update,
// Update every frame, FixedUpdate every physics step, OnContact on the first overlap of a pair
// of colliders, LateUpdate after animation, OnAnimationEvent for clip events of the object's
// animator. A behaviour starts routines and delayed calls that end when its object is
// deactivated or destroyed.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/Component.h"
#include "engine/Contact.h"
#include "engine/Routine.h"

namespace engine {

class Behaviour : public Component {
public:
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The empty hooks of the base mark a behaviour that has no such hook of its own, so the
    // scene stops calling it there (most managers have no per-frame work).
    virtual void Update() { lacking_ |= kLacksUpdate; }
    virtual void FixedUpdate() { lacking_ |= kLacksFixedUpdate; }
    virtual void OnContact(const Contact& /*contact*/) {}
    virtual void LateUpdate() { lacking_ |= kLacksLateUpdate; }
    virtual void OnAnimationEvent(std::string_view /*name*/) {}
    virtual void OnDestroy() {}

    // Routines: the routine runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    void StopAllRoutines();

    // Delayed calls in game time, keyed by a name of this behaviour's own.
    void Invoke(std::string_view key, std::function<void()> call, float delaySeconds);
    void InvokeRepeating(std::string_view key, std::function<void()> call, float delaySeconds, float periodSeconds);
    void CancelInvoke(std::string_view key);
    void CancelInvoke();
    bool IsInvoking(std::string_view key) const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    Behaviour() { MarkBehaviour(); }
    Behaviour(const Behaviour& other) : Component(other) { MarkBehaviour(); }
    Behaviour& operator=(const Behaviour& other) {
        Component::operator=(other);
        return *this;
    }
    void OnEnabledChanged(bool enabled) override;

private:
    friend class Scene;
    friend class GameObject;
    static constexpr unsigned kLacksUpdate = 1u;
    static constexpr unsigned kLacksFixedUpdate = 2u;
    static constexpr unsigned kLacksLateUpdate = 4u;
    static constexpr unsigned kAllHooks = kLacksUpdate | kLacksFixedUpdate | kLacksLateUpdate;
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    // The per-frame hooks found to be the base's own; never copied, as the type decides them.
    unsigned lacking_ = 0;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    // Its place in the scene's list of behaviours, kNoSlot before it is listed; never copied.
    std::uint32_t slot_ = kNoSlot;
};

// The component as a behaviour, or null when it is none.
inline Behaviour* AsBehaviour(Component* component) {
    return component->isBehaviour() ? static_cast<Behaviour*>(component) : nullptr;
}

}  // namespace engine
