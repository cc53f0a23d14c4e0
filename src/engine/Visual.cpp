/*
 * Enters each attached visual in the scene's registry until it detaches.
 */
#include "engine/Visual.h"

#include "engine/Scene.h"

namespace engine {

void Visual::OnAttached() { scene().registry().Add(*this); }

void Visual::OnDetaching() { scene().registry().Remove(*this); }

}  // namespace engine
