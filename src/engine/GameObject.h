#pragma once
// One object of a scene: a name, an active flag, a Transform, a layer and its components. The
// scene owns every object (Scene::CreateObject, Scene::Instantiate, Scene::Destroy); everything
// else holds plain pointers that stay valid while the object lives. SetActive(false) switches
// the object and its children off: their behaviours get OnDisable, and every routine and
// delayed call they scheduled ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Behaviour;
class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name, std::uint32_t id);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string_view name) { name_.assign(name); }
    std::uint32_t id() const { return id_; }
    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Physics layer (0 to 31); which layers touch is the scene's physics setting.
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    // Its own flag and every ancestor's are on (kept up to date, not walked).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const;
    void SetParent(GameObject* parent, bool keepWorld = true);
    std::vector<GameObject*> children() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // This object first, then its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : transform_.children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The template this object was cloned from, if any.
    const GameObject* templateObject() const { return template_; }
    bool destroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    // Activation walk: called for this object and its subtree when the hierarchy state flips.
    void PropagateActivation(bool nowActive);
    // Sets the own flag without calling any hook (the scene's cloning and recycling), keeping
    // the hierarchy flags of the subtree right.
    void SetActiveSilently(bool active);
    void RefreshHierarchyFlags();
    // The hierarchy flags of this object and, where this one flips, of its subtree.
    void RefreshSubtreeFlags();

    Scene* scene_;
    std::string name_;
    std::uint32_t id_;
    Transform transform_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    double destroyDue_ = -1;  // game time of a delayed destroy, -1 when none
    const GameObject* template_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return owner_->transform(); }
inline Scene& Component::scene() const { return owner_->scene(); }

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->activeInHierarchy();
}

}  // namespace engine
