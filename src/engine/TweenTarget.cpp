/*
 * Ends the tweens on its object as the component detaches from it.
 */
#include "engine/TweenTarget.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace engine {

void TweenTarget::OnDetaching() { scene().tweens().Forget(gameObject()); }

}  // namespace engine
