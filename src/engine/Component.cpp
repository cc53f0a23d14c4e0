/*
 * Switches a component on or off, telling its scene before the component itself.
 */
#include "engine/Component.h"

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner only the flag changes; nobody is told.
    if (owner_ != nullptr) owner_->scene().ActivityChanged();
    if (owner_ != nullptr && isBehaviour_) owner_->scene().BehaviourStateChanged(*AsBehaviour(this));
    if (owner_ != nullptr && owner_->activeInHierarchy()) OnEnabledChanged(enabled);
}

}  // namespace engine
