#pragma once
// A ball of `radius` around the collider's centre: the shape of projectiles and pick-ups. The
// radius grows with the largest component of the object's world scale.

#include "engine/Collider.h"

namespace engine {

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    float radius = 0.5f;  // units, before scaling

protected:
    Shape ComputeWorldShape() const override;
    glm::vec3 shapeSettings() const override;
};

}  // namespace engine
