#pragma once
// Base of the shapes that take part in contacts. A collider has a trigger flag, a centre offset
// in the object's local space and a shape in world space (a segment grown by a radius; the
// segment is a single point for a sphere). It registers itself with the scene's physics world,
// which tests it against other colliders and reports first touches; it takes part only while
// it is enabled and its object is active in the hierarchy. It keeps its world shape until the
// object moves or the shape's settings change. It pushes nothing apart: the game needs to know
// who touched whom, not to resolve overlaps.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/MathUtil.h"

namespace engine {

class Transform;

class Collider : public Component {
public:
    // Every point within `radius` of the segment from `a` to `b`, in world space.
    struct Shape {
        glm::vec3 a{0.0f};
        glm::vec3 b{0.0f};
        float radius = 0.0f;
    };

    bool isTrigger = false;
    glm::vec3 center{0.0f};  // offset of the shape from the object's origin, in local space

    // The shape where the object stands now, worked out again only after the object (or a
    // parent) moved or a setting of the shape changed.
    const Shape& worldShape() const;
    glm::vec3 worldCenter() const;
    // The corners of the axis-aligned box around worldShape().
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

protected:
    Collider() { MarkHearsActivation(); }
    // Copies the settings; the copy works out its own shape where its own object stands.
    Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), center(other.center) {
        MarkHearsActivation();
    }
    Collider& operator=(const Collider& other) {
        Component::operator=(other);
        isTrigger = other.isTrigger;
        center = other.center;
        shapeVersion_ = 0;
        shapeIsUpright_ = false;
        return *this;
    }

    // The shape from the object's transform and the collider's settings as they are now.
    virtual Shape ComputeWorldShape() const = 0;
    // The settings of the shape besides `center`, so a change to any of them is noticed.
    virtual glm::vec3 shapeSettings() const = 0;

    // The largest component of a world scale: radii grow with it whatever the axis.
    static float RadiusScale(glm::vec3 worldScale) {
        const glm::vec3 scale = glm::abs(worldScale);
        return Fmax(scale.x, Fmax(scale.y, scale.z));
    }
    // Where the object's transform puts `center`, for an object turned about y alone whose
    // parent only moves (turned about y at most) or that has none, with the centre on its own
    // y axis (x and z zero): worked out from the world place alone, without the world axes
    // that a walker turned since they were last read would work out again, to the same bits
    // TransformPoint gives. Such an object's world y axis is straight up. False where that does
    // not hold or the bits could differ (a zero or an unbounded coordinate): then the caller
    // asks the transform.
    bool UprightCenter(glm::vec3& place) const;
    // Called by ComputeWorldShape for a shape that is its upright centre moved by `half` either
    // way: until the settings, the scale or the parent change, the next shape is worked out from
    // the new upright centre alone.
    void KeepUprightShape(glm::vec3 half) const {
        uprightHalf_ = half;
        shapeIsUpright_ = true;
    }

    void OnAttached() override;
    void OnDetaching() override;
    void OnEnabledChanged(bool enabled) override;
    void OnActivationChanged(bool active) override;

private:
    friend class PhysicsWorld;

    // Whether the parent only moves, turned about y at most, kept for the parent's world
    // version and the scene's hierarchy version it was found at.
    bool ParentIsLevel(const Transform& parent) const;

    // What UprightCenter finds from the settings, the scale and the parent alone, kept for the
    // transform's outer version it was found at: a walker's steps and turns leave it.
    struct UprightFrame {
        const Transform* transform = nullptr;  // null for none yet
        std::uint64_t outerVersion = 0;
        glm::vec3 center{0.0f};
        bool possible = false;  // the centre on the y axis, the parent level, the sizes bounded
        float up = 0.0f;        // the centre's height above the origin, scaled

        UprightFrame() = default;
        // A copy works out its own where its own object stands.
        UprightFrame(const UprightFrame&) {}
        UprightFrame& operator=(const UprightFrame&) {
            transform = nullptr;
            return *this;
        }
    };
    // Fills `frame` for the transform as it stands now.
    void FindUprightFrame(const Transform& t, UprightFrame& frame) const;
    // The per-step rest of UprightCenter, for a frame found for the transform as it stands.
    bool PlaceUpright(const Transform& t, glm::vec3& place) const;

    std::uint32_t physicsEntry_ = 0;  // its place in the physics world's list, kept by the world
    mutable const Transform* checkedParent_ = nullptr;
    mutable std::uint64_t checkedParentVersion_ = 0;
    mutable std::uint64_t checkedHierarchyVersion_ = 0;
    mutable bool parentIsLevel_ = false;
    mutable Shape shape_;
    mutable std::uint64_t shapeVersion_ = 0;  // the transform's world version it was made at; 0 for none
    mutable glm::vec3 shapeCenter_{0.0f};
    mutable glm::vec3 shapeSettings_{0.0f};
    mutable UprightFrame upright_;
    // The last shape came from the upright centre and this half segment, at this outer version.
    mutable bool shapeIsUpright_ = false;
    mutable glm::vec3 uprightHalf_{0.0f};
    mutable std::uint64_t shapeOuterVersion_ = 0;
};

}  // namespace engine
