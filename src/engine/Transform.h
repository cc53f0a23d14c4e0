#pragma once
// Position, rotation and scale of one object relative to its parent, and the place of the
// object in the hierarchy. World values are computed through the parent chain; setting a
// world value converts it to the local one. A Transform is part of its GameObject and is not
// a component of its own.

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values, relative to the parent.
    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalPosition(glm::vec3 p) { localPosition_ = p; }
    void SetLocalRotation(glm::quat r) { localRotation_ = r; }
    void SetLocalScale(glm::vec3 s) { localScale_ = s; }

    // World values.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    void SetPositionAndRotation(glm::vec3 world, glm::quat rotation);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void Translate(glm::vec3 worldOffset) { SetPosition(position() + worldOffset); }
    // Turns the object so that its +z axis points at the world point.
    void LookAt(glm::vec3 worldPoint);

    glm::mat4 localToWorld() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    // Re-parents; with keepWorld the world position and rotation stay as they were.
    void SetParent(Transform* parent, bool keepWorld = true);
    bool IsChildOf(const Transform& ancestor) const;
    // Moves the object to the front or the end of its parent's children (the order lists are
    // drawn and laid out in); nothing for an object without a parent.
    void SetAsFirstSibling();
    void SetAsLastSibling();

private:
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace engine
