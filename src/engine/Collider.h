#pragma once
// Base of the shapes that take part in contacts. A collider has a trigger flag, a centre offset
// in the object's local space and a shape in world space (a segment grown by a radius; the
// segment is a single point for a sphere). It registers itself with the scene's physics world,
// which tests it against other colliders and reports first touches; it takes part only while
// it is enabled and its object is active in the hierarchy. It pushes nothing apart: the game
// needs to know who touched whom, not to resolve overlaps.

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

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

    // The shape where the object stands now.
    virtual Shape worldShape() const = 0;
    glm::vec3 worldCenter() const;
    // The corners of the axis-aligned box around worldShape().
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

protected:
    Collider() = default;
    Collider(const Collider& other) = default;
    Collider& operator=(const Collider& other) = default;

    // The largest component of the object's world scale: radii grow with it whatever the axis.
    float radiusScale() const;

    void OnAttached() override;
    void OnDetaching() override;
    void OnEnabledChanged(bool enabled) override;
};

}  // namespace engine
