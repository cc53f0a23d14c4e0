#include "engine/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"

namespace engine {

glm::mat4 Transform::localToWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ != nullptr ? parent_->localToWorld() * local : local;
}

glm::vec3 Transform::position() const {
    if (parent_ == nullptr) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

glm::quat Transform::rotation() const {
    if (parent_ == nullptr) return localRotation_;
    return parent_->rotation() * localRotation_;
}

glm::vec3 Transform::lossyScale() const {
    if (parent_ == nullptr) return localScale_;
    return parent_->lossyScale() * localScale_;
}

void Transform::SetPosition(glm::vec3 world) {
    if (parent_ == nullptr) {
        localPosition_ = world;
        return;
    }
    localPosition_ = glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f));
}

void Transform::SetRotation(glm::quat world) {
    if (parent_ == nullptr) {
        localRotation_ = world;
        return;
    }
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * world);
}

void Transform::SetPositionAndRotation(glm::vec3 world, glm::quat rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

glm::vec3 Transform::forward() const { return rotation() * kForward; }
glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }

void Transform::LookAt(glm::vec3 worldPoint) {
    const glm::vec3 direction = worldPoint - position();
    if (glm::length(direction) > 1e-9f) SetRotation(LookRotation(direction));
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    // Scale, rotate, translate, then the same for each parent: the matrix product without
    // building the matrices (this runs for every collider in every physics step).
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ != nullptr ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // would make a cycle
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    owner_->RefreshHierarchyFlags();
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::SetAsFirstSibling() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    const auto own = std::find(siblings.begin(), siblings.end(), this);
    std::rotate(siblings.begin(), own, own + 1);
}

void Transform::SetAsLastSibling() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    const auto own = std::find(siblings.begin(), siblings.end(), this);
    std::rotate(own, own + 1, siblings.end());
}

}  // namespace engine
