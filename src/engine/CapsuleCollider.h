#pragma once
// A capsule around the collider's centre: a cylinder of `radius` with rounded ends, `height`
// long from tip to tip along one of the object's local axes (0 = x, 1 = y, 2 = z), like a
// standing zombie along y. The radius grows with the largest component of the object's world
// scale and the height with the scale along its axis; a height below twice the radius leaves
// a ball.

#include <cstdint>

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

private:
    // The radius and half the segment in world units, kept for the settings and the transform's
    // outer version they were worked out at: a walker's steps and turns leave its world scale.
    struct Sizes {
        const Transform* transform = nullptr;  // null for none yet
        std::uint64_t outerVersion = 0;
        float radius = 0.0f;
        float height = 0.0f;
        int direction = 0;
        float worldRadius = 0.0f;
        float halfSegment = 0.0f;

        Sizes() = default;
        // A copy works out its own for its own object.
        Sizes(const Sizes&) {}
        Sizes& operator=(const Sizes&) {
            transform = nullptr;
            return *this;
        }
    };
    mutable Sizes sizes_;
};

}  // namespace engine
