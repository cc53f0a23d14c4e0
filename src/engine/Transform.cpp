#include "engine/Transform.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Scene.h"

namespace engine {

namespace {

constexpr std::uint32_t kNegativeZeroBits = 0x80000000u;

// A product with the identity, or with its conjugate, adds or subtracts only zeros to each part,
// which leaves every part as it was unless that part is itself a negative zero. Read from the
// bits of all parts at once, without a branch for each.
bool IsNegativeZero(float value) { return std::bit_cast<std::uint32_t>(value) == kNegativeZeroBits; }

bool HasNegativeZero(const glm::quat& q) {
    return (IsNegativeZero(q.w) | IsNegativeZero(q.x) | IsNegativeZero(q.y) | IsNegativeZero(q.z)) != 0;
}

bool HasNegativeZero(glm::vec3 v) { return (IsNegativeZero(v.x) | IsNegativeZero(v.y) | IsNegativeZero(v.z)) != 0; }

bool IsIdentity(const glm::quat& q) {
    return q.w == 1.0f && std::bit_cast<std::uint32_t>(q.x) == 0u && std::bit_cast<std::uint32_t>(q.y) == 0u &&
           std::bit_cast<std::uint32_t>(q.z) == 0u;
}

// Kept out of line so that the walkers' short cut around it loads nothing it needs.
[[gnu::noinline]] glm::quat Undo(glm::quat up, glm::quat world) { return glm::conjugate(up) * world; }

}  // namespace

bool Transform::IsPlain(const glm::quat& rotation, glm::vec3 scale) {
    return IsIdentity(rotation) && scale == glm::vec3(1.0f);
}

void Transform::WorldChanged() {
    if (worldStale_) return;
    worldStale_ = true;
    ++worldVersion_;
    ++outerVersion_;
    ChildrenChanged();
}

void Transform::TurnChanged() {
    if (worldStale_) return;
    axesStale_ = true;
    rotationStale_ = true;
    ++worldVersion_;
    ChildrenChanged();
}

void Transform::ChildrenChanged() {
    if (childrenStale_) return;
    for (Transform* child : children_) child->WorldChanged();
    childrenStale_ = true;
}

void Transform::SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    if (worldStale_) return;  // its subtree is stale already
    // A move alone keeps the turn and scale, so the world place is worked out at once (as
    // RefreshWorld would); the ancestors of a transform that is up to date are up to date.
    glm::vec3 place = p;
    if (parent_ != nullptr) place = PlaceIn(parent_->world_, p);
    world_.localToWorld[3] = glm::vec4(place, 1.0f);
    ++worldVersion_;
    ChildrenChanged();
}

glm::vec3 Transform::PlaceIn(const World& parent, glm::vec3 local) {
    const glm::mat4& m = parent.localToWorld;
    if (parent.movesOnly) return local + glm::vec3(m[3]);
    return glm::vec3(m[0] * local.x + m[1] * local.y + m[2] * local.z + m[3]);
}

void Transform::RefreshWorld() const {
    const World* up = nullptr;
    if (parent_ != nullptr) {
        up = &parent_->world();
        parent_->childrenStale_ = false;  // this child is read again: the next change walks down
    }
    if (worldStale_) {
        world_.localToWorld[3] = glm::vec4(up != nullptr ? PlaceIn(*up, localPosition_) : localPosition_, 1.0f);
        world_.scale = up != nullptr ? up->scale * localScale_ : localScale_;
        rotationStale_ = true;
    }
    // Only turned since the last refresh: the place and the scale above still hold.
    if (rotationStale_) RefreshRotation();
    const glm::mat3 turn = glm::mat3_cast(localRotation_);
    const glm::vec3 x = turn[0] * localScale_.x;
    const glm::vec3 y = turn[1] * localScale_.y;
    const glm::vec3 z = turn[2] * localScale_.z;
    glm::mat4& m = world_.localToWorld;
    if (up == nullptr || up->movesOnly) {
        m[0] = glm::vec4(x, 0.0f);
        m[1] = glm::vec4(y, 0.0f);
        m[2] = glm::vec4(z, 0.0f);
    } else {
        // Both matrices are affine: their bottom rows are (0, 0, 0, 1).
        const glm::mat4& p = up->localToWorld;
        m[0] = p[0] * x.x + p[1] * x.y + p[2] * x.z;
        m[1] = p[0] * y.x + p[1] * y.y + p[2] * y.z;
        m[2] = p[0] * z.x + p[1] * z.y + p[2] * z.z;
    }
    world_.movesOnly = m[0] == glm::vec4(1.0f, 0.0f, 0.0f, 0.0f) && m[1] == glm::vec4(0.0f, 1.0f, 0.0f, 0.0f) &&
                       m[2] == glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    worldStale_ = false;
    axesStale_ = false;
}

void Transform::RefreshRotation() const {
    if (parent_ == nullptr || (parent_->world_.unturned && !HasNegativeZero(localRotation_))) {
        world_.rotation = localRotation_;
    } else {
        world_.rotation = parent_->world_.rotation * localRotation_;
    }
    world_.unturned = IsIdentity(world_.rotation);
    rotationStale_ = false;
}

void Transform::SetPosition(glm::vec3 world) {
    SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(glm::quat world) {
    if (parent_ == nullptr) return SetLocalRotation(world);
    // The conjugate undoes the parent's turn up to its length, which the normalising drops. A
    // walker in an unturned pool has nothing to undo.
    const glm::quat up = parent_->rotation();
    if (parent_->world_.unturned && !HasNegativeZero(world)) return SetLocalRotation(glm::normalize(world));
    SetLocalRotation(glm::normalize(Undo(up, world)));
}

void Transform::SetPositionAndRotation(glm::vec3 world, glm::quat rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

void Transform::LookAt(glm::vec3 worldPoint) {
    const glm::vec3 direction = worldPoint - position();
    if (glm::length(direction) > 1e-9f) SetRotation(LookRotation(direction));
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    const glm::mat4& m = world().localToWorld;
    return glm::vec3(m[0]) * local.x + glm::vec3(m[1]) * local.y + glm::vec3(m[2]) * local.z + glm::vec3(m[3]);
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    const glm::vec3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    if (localPlain_) {
        const glm::vec3 offset = inParent - localPosition_;
        if (!HasNegativeZero(offset)) return offset;
    }
    if (inverseStale_) {
        inverseLocalRotation_ = glm::inverse(localRotation_);
        inverseStale_ = false;
    }
    const glm::vec3 unturned = inverseLocalRotation_ * (inParent - localPosition_);
    glm::vec3 local(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // A unit scale divides by nothing (exactly: x / 1 is x).
        const float scale = localScale_[axis];
        if (scale == 1.0f) {
            local[axis] = unturned[axis];
        } else if (scale != 0.0f) {
            local[axis] = unturned[axis] / scale;
        }
    }
    return local;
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
    owner_->scene().HierarchyChanged();
    WorldChanged();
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
