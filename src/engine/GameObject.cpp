#include "engine/GameObject.h"

#include "engine/Behaviour.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// The children an activation change is walking, one segment per object on the way down. A hook may
// re-parent children, so each walk goes over the list as it was when it began; the stack keeps its
// capacity, so walking allocates nothing once it has been as deep and as wide as the scene.
std::vector<Transform*> g_walkedChildren;

}  // namespace

GameObject::GameObject(Scene& scene, std::string name, std::uint32_t id)
    : scene_(&scene), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshHierarchyFlags() {
    scene_->ActivityChanged();
    RefreshSubtreeFlags();
}

void GameObject::RefreshSubtreeFlags() {
    const Transform* up = transform_.parent();
    const bool active = activeSelf_ && (up == nullptr || up->gameObject().activeInHierarchy_);
    // Every flag below follows from this one and was right before: when it stands, so do they.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    for (const auto& component : components_) {
        if (Behaviour* behaviour = AsBehaviour(component.get())) {
            scene_->BehaviourStateChanged(*behaviour);
        } else if (component->hearsActivation_) {
            component->OnActivationChanged(active);
        }
    }
    for (Transform* child : transform_.children()) child->gameObject().RefreshSubtreeFlags();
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
            auto* behaviour = AsBehaviour(components_[i].get());
            if (behaviour == nullptr) continue;
            if (nowActive) {
                scene_->WakeBehaviour(*behaviour);
            } else {
                scene_->SleepBehaviour(*behaviour);
            }
        }
    }
    // Nested walks push above this one and leave before it goes on, so indices stay valid.
    const std::size_t begin = g_walkedChildren.size();
    g_walkedChildren.insert(g_walkedChildren.end(), transform_.children().begin(), transform_.children().end());
    const std::size_t end = g_walkedChildren.size();
    for (std::size_t i = begin; i < end; ++i) {
        Transform* child = g_walkedChildren[i];
        // Children whose own flag is off stay inactive either way and hear nothing; a child a hook
        // moved elsewhere is no longer this object's to wake.
        GameObject& kid = child->gameObject();
        if (child->parent() == &transform_ && kid.activeSelf_) kid.PropagateActivation(nowActive);
    }
    g_walkedChildren.resize(begin);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.owner_ = this;
    components_.push_back(std::move(component));
    scene_->HierarchyChanged();
    ref.OnAttached();
    if (auto* behaviour = AsBehaviour(&ref)) scene_->OnBehaviourAdded(*behaviour);
}

}  // namespace engine
