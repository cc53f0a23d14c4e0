#include "engine/Tween.h"
namespace engine {
void TweenSystem::Step(float) {}
}  // namespace engine
