#include "engine/GameObject.h"

#include "engine/Behaviour.h"
#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name, std::uint32_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshHierarchyFlags() {
    const Transform* up = transform_.parent();
    activeInHierarchy_ = activeSelf_ && (up == nullptr || up->gameObject().activeInHierarchy_);
    for (Transform* child : transform_.children()) child->gameObject().RefreshHierarchyFlags();
}

void GameObject::SetActiveSilently(bool active) {
    activeSelf_ = active;
    RefreshHierarchyFlags();
}

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p != nullptr ? &p->gameObject() : nullptr;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    const bool wasActive = activeInHierarchy();
    transform_.SetParent(parent != nullptr ? &parent->transform() : nullptr, keepWorld);
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) PropagateActivation(nowActive);
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> result;
    result.reserve(transform_.children().size());
    for (Transform* child : transform_.children()) result.push_back(&child->gameObject());
    return result;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = activeInHierarchy();
    SetActiveSilently(active);
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) PropagateActivation(nowActive);
}

void GameObject::PropagateActivation(bool nowActive) {
    if (scene_->begun()) {
        // Walk by index: a hook may add components to this object.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            auto* behaviour = dynamic_cast<Behaviour*>(components_[i].get());
            if (behaviour == nullptr) continue;
            if (nowActive) {
                scene_->WakeBehaviour(*behaviour);
            } else {
                scene_->SleepBehaviour(*behaviour);
            }
        }
    }
    // A hook may re-parent children; walk a copy of the list.
    const std::vector<Transform*> kids = transform_.children();
    for (Transform* child : kids) {
        // Children whose own flag is off stay inactive either way and hear nothing.
        GameObject& kid = child->gameObject();
        if (child->parent() == &transform_ && kid.activeSelf_) kid.PropagateActivation(nowActive);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.owner_ = this;
    components_.push_back(std::move(component));
    ref.OnAttached();
    if (auto* behaviour = dynamic_cast<Behaviour*>(&ref)) scene_->OnBehaviourAdded(*behaviour);
}

}  // namespace engine
