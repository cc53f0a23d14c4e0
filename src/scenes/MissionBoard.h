#pragma once
// Builds the mission board of the base: a panel with one row per mission record (title,
// description, progress text and bar, the claim button and the lock), bound to the records of
// MissionManager, and the menu button that opens it.

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class MissionManager;
class UiBuilder;

class MissionBoard {
public:
    static void Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas, MissionManager& missions);
};
