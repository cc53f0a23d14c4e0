#pragma once
// Builds the growth screens of the base: the level display, the character information screen,
// the stat-point screen, the weapon, bullet and soldier labs and the textbook collection, each a
// panel opened from the base menu, with every label and button their managers bind; and the
// managers themselves, with their records from content/growth.json, in the order in which they
// must wake (the textbook totals before the bullet lab's full refresh of the statistics).

#include "scenes/GrowthContent.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class UiBuilder;

class GrowthScreens {
public:
    static void Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas, GrowthContent content);
};
