#pragma once
// Builds the base-defence window of the base: the best wave, the entries used today, the two
// turret research panels with their buttons and the entry button, bound to BaseDefenseManager.
// The base's base-defence button, built with the other entry buttons, opens it through
// BaseDefenseManager::PopupOn.

namespace engine {
class GameObject;
}  // namespace engine
class BaseDefenseManager;
class StageManager;
class UiBuilder;

class BaseDefenseWindow {
public:
    // Object names other code may look for.
    static constexpr const char* kWindow = "BaseDefenseWindow";
    static constexpr const char* kEnterButton = "BaseDefenseEnter";
    static constexpr const char* kDamageButton = "TurretDamageLevelUp";
    static constexpr const char* kSpeedButton = "TurretSpeedLevelUp";

    static void Build(UiBuilder& ui, engine::GameObject& baseCanvas, BaseDefenseManager& defense, StageManager& stages);
};
