#include "engine/FloatingText.h"
namespace engine {
void FloatingTextSystem::Step(float) {}
}  // namespace engine
