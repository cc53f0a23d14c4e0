#pragma once
// Position, rotation and scale of one object relative to its parent, and the place of the
// object in the hierarchy. World values are kept from the last time they were asked for and
// worked out again, through the parent's, only after this transform or one of its ancestors
// changed; setting a world value converts it to the local one. A Transform is part of its
// GameObject and is not a component of its own.

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/MathUtil.h"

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
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat r) {
        // A walker facing where it already faces turns by nothing: its subtree keeps its values.
        if (r == localRotation_) return;
        localRotation_ = r;
        inverseStale_ = true;
        localPlain_ = IsPlain(r, localScale_);
        TurnChanged();
    }
    void SetLocalScale(glm::vec3 s) {
        localScale_ = s;
        localPlain_ = IsPlain(localRotation_, s);
        WorldChanged();
    }

    // World values.
    // A turn of this transform alone changes neither its world place nor its scale, and its world
    // rotation is one product away: none of the three waits for the whole matrix.
    glm::vec3 position() const {
        if (worldStale_) RefreshWorld();
        return glm::vec3(world_.localToWorld[3]);
    }
    glm::quat rotation() const {
        if (worldStale_) {
            RefreshWorld();
        } else if (rotationStale_) {
            RefreshRotation();
        }
        return world_.rotation;
    }
    glm::vec3 lossyScale() const {
        if (worldStale_) RefreshWorld();
        return world_.scale;
    }
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    void SetPositionAndRotation(glm::vec3 world, glm::quat rotation);

    // Inline: every projectile asks its facing at every physics step, every walker at every
    // step of its root motion.
    glm::vec3 forward() const {
        const glm::quat turn = rotation();
        // Turned about y alone (x and z positive zeros), every other term of the general product
        // is a zero that leaves the heading's double-angle forms as they are, so these are its
        // bits, while y times w is neither zero nor unbounded (then zeros' signs could differ).
        if ((std::bit_cast<std::uint32_t>(turn.x) | std::bit_cast<std::uint32_t>(turn.z)) == 0u) {
            const float sideways = turn.y * turn.w;
            if (sideways != 0.0f && std::isfinite(sideways)) {
                return glm::vec3(sideways * 2.0f, 0.0f, 1.0f + -(turn.y * turn.y) * 2.0f);
            }
        }
        return turn * kForward;
    }
    glm::vec3 right() const { return rotation() * kRight; }
    glm::vec3 up() const { return rotation() * kUp; }
    // A walker's step: under a parent that neither turns nor scales (a pool), the world place
    // becomes the local one by subtraction alone.
    void Translate(glm::vec3 worldOffset) { SetPosition(position() + worldOffset); }
    // Turns the object so that its +z axis points at the world point.
    void LookAt(glm::vec3 worldPoint);

    const glm::mat4& localToWorld() const { return world().localToWorld; }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    // Undoes each transform of the chain in turn, so no matrix is inverted; an axis scaled to
    // zero has no inverse and gives 0 on that axis.
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    // Changes whenever the world values may have changed (this transform or an ancestor was
    // moved, turned, scaled or re-parented), so a reader can keep what it derived from them.
    std::uint64_t worldVersion() const { return worldVersion_; }
    // Changes whenever the world values may have changed other than by a move or a turn of this
    // transform alone: its scale, its parent, or anything of an ancestor. What a reader derives
    // from those alone (a walker's world scale, whether its parent stands level) outlasts the
    // walker's own steps and turns.
    std::uint64_t outerVersion() const { return outerVersion_; }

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
    struct World {
        glm::mat4 localToWorld{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        // Neither turned nor scaled: the matrix only moves (a pool or a group at rest), so its
        // children's world values are theirs moved by it.
        bool movesOnly = true;
        // The rotation is the identity to the bit, zeros all positive: turning by it, or by its
        // inverse, gives back any rotation free of negative zeros bit for bit, so it is skipped.
        bool unturned = true;
    };

    // The identity rotation to the bit and a scale of exactly 1 on every axis.
    static bool IsPlain(const glm::quat& rotation, glm::vec3 scale);

    const World& world() const {
        if (worldStale_ || axesStale_) RefreshWorld();
        return world_;
    }
    void RefreshWorld() const;
    // The world rotation alone, of a transform whose ancestors are up to date, as RefreshWorld
    // works it out.
    void RefreshRotation() const;
    // A local place seen from a parent whose world values are up to date.
    static glm::vec3 PlaceIn(const World& parent, glm::vec3 local);
    // Marks the world values of this transform and its subtree stale. A stale transform's
    // descendants are all stale, so the walk stops at one that already is.
    void WorldChanged();
    // Marks the world rotation and axes of this transform stale (its place and scale hold) and
    // its subtree's world values.
    void TurnChanged();
    // Marks the subtree below this transform stale, unless nothing in it was read since it last was.
    void ChildrenChanged();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable World world_;
    mutable bool worldStale_ = true;
    // Only turned since the last refresh (and not worldStale_): the place and scale in world_
    // hold, its axes (and, while rotationStale_, its rotation) wait for the next refresh.
    mutable bool axesStale_ = false;
    mutable bool rotationStale_ = false;
    // The inverse of the local rotation, kept for the walks from the world into the local space
    // that every move of a child makes (a pool's zombies, all placed in world coordinates).
    mutable glm::quat inverseLocalRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool inverseStale_ = true;
    // IsPlain(localRotation_, localScale_): a world place becomes the local one by subtracting
    // the local position, the same to the bit as turning back by nothing and dividing by 1.
    bool localPlain_ = true;
    // Every descendant is stale: nothing below was read since the last walk, so a change here
    // need not walk the children (a zombie's costumes, unread by the battle's logic, are walked
    // once instead of at every step it takes). A descendant that refreshes clears it.
    mutable bool childrenStale_ = false;
    std::uint64_t worldVersion_ = 1;
    std::uint64_t outerVersion_ = 1;
};

}  // namespace engine
