#pragma once
// A capsule around the collider's centre: a cylinder of `radius` with rounded ends, `height`
// long from tip to tip along one of the object's local axes (0 = x, 1 = y, 2 = z), like a
// standing zombie along y. The radius grows with the largest component of the object's world
// scale and the height with the scale along its axis; a height below twice the radius leaves
// a ball.

#include "engine/Collider.h"

namespace engine {

class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;  // units, before scaling
    float height = 2.0f;  // units from tip to tip, before scaling
    int direction = 1;    // local axis of the capsule: 0 = x, 1 = y, 2 = z

protected:
    Shape ComputeWorldShape() const override;
    glm::vec3 shapeSettings() const override;
};

}  // namespace engine
