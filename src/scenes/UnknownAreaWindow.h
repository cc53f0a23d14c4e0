#pragma once
// Builds the unknown-area screens of the base: the selection window (stage and boost browsing,
// the map cost, the zombie and boss columns and the entry button), the special laboratory's
// window, the character information panel that stands beside both, and the base's special
// laboratory button, all bound to UnknownManager. The base's unknown-area button, built with the
// other entry buttons, opens the window through UnknownManager::PopupOn.

namespace engine {
class GameObject;
}  // namespace engine
class StageManager;
class UiBuilder;
class UnknownManager;

class UnknownAreaWindow {
public:
    // Object names other code may look for.
    static constexpr const char* kWindow = "UnknownAreaWindow";
    static constexpr const char* kEnterButton = "UnknownAreaEnter";
    static constexpr const char* kSpecialLabWindow = "SpecialLabWindow";
    static constexpr const char* kSpecialLabButton = "SpecialLab";
    static constexpr const char* kCharacterPanel = "UnknownCharacterInfo";

    // Also tells `stages` which window and panel a starting mission hides. Built after the growth
    // screens, whose statistics the character panel shows.
    static void Build(UiBuilder& ui, engine::GameObject& baseCanvas, UnknownManager& unknown, StageManager& stages);
};
