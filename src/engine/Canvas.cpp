/*
 * Keeps a canvas in its scene's registry from attaching to detaching, drawn or not.
 */
#include "engine/Canvas.h"

#include "engine/Scene.h"

namespace engine {

bool Canvas::drawn() const { return isActiveAndEnabled(); }

void Canvas::OnAttached() { scene().registry().Add(*this); }

void Canvas::OnDetaching() { scene().registry().Remove(*this); }

}  // namespace engine
