#pragma once
#include "engine/Component.h"
namespace engine {
class Camera : public Component {};
}  // namespace engine
