#include "battle/Rotator.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"

void Rotator::Update() {
    const float degrees = rotationSpeed * engine::Runtime::Get().time().deltaTime();
    // About its own downward axis: a positive speed swings its front toward its left, that is
    // counter-clockwise seen from above.
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), -engine::kUp);
    transform().SetLocalRotation(transform().localRotation() * turn);
}
