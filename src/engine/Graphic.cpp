#include "engine/Graphic.h"

#include "engine/Scene.h"
#include "engine/Tween.h"

namespace engine {

void Graphic::OnDetaching() {
    // A fade must never write to an element that no longer exists.
    scene().tweens().Kill(*this);
}

}  // namespace engine
