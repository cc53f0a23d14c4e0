/*
 * Sets the local scale outright, so a panel's earlier scale is not restored.
 */
#include "settings/ScaleController.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

void ScaleController::Open() { transform().SetLocalScale(glm::vec3(1.0f)); }

void ScaleController::Close() { transform().SetLocalScale(glm::vec3(0.0f)); }
