#include "engine/AnimationSystem.h"
namespace engine {
void AnimationSystem::Step(float) {}
}  // namespace engine
