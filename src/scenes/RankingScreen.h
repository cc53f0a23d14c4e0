#pragma once
// Builds the ranking screen of the base: a panel with the five board tabs and their highlights,
// the row list with its (inactive) row template, the page buttons and the my-rank panel, bound
// to the scene's RankingManager, and the menu button that opens it on the current board. It
// only builds; the manager reads the boards. The scene sets the manager's service client.

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class RankingManager;
class UiBuilder;

class RankingScreen {
public:
    // The scene's RankingManager (created when it has none) with every screen reference set.
    static RankingManager& Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas);
};
