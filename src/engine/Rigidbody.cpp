/*
 * Enters the body in its scene's physics world when attached and takes it out when detaching.
 */
#include "engine/Rigidbody.h"

#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"

namespace engine {

void Rigidbody::OnAttached() { scene().physics().AddBody(*this); }

void Rigidbody::OnDetaching() { scene().physics().RemoveBody(*this); }

}  // namespace engine
