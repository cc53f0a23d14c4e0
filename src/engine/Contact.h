#pragma once
// What a behaviour learns when a collider of its object first touches another collider.

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;

struct Contact {
    Collider* self = nullptr;        // the collider of the receiving object
    Collider* other = nullptr;       // the collider it touched
    GameObject* otherObject = nullptr;
    bool trigger = false;            // either of the two is a trigger
    glm::vec3 point{0.0f};           // where the two met (the mover's centre at first touch)
};

}  // namespace engine
