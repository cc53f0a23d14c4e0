#pragma once
// Makes an object a moving body of the physics world: each physics step moves the object by
// its velocity, and its colliders may touch colliders of objects without a body (two objects
// without bodies never report a contact). A kinematic body is moved by its transform alone
// but still reports contacts. There is no gravity, no mass and no collision response.

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Rigidbody : public Cloneable<Rigidbody> {
public:
    glm::vec3 velocity{0.0f};  // world units per second of game time
    bool isKinematic = false;  // not moved by the velocity

protected:
    void OnAttached() override;
    void OnDetaching() override;
};

}  // namespace engine
