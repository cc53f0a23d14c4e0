#pragma once
// Builds the cloud-save screens of the base: the menu button and panel with the save and load
// buttons, the popup that advises loading the account's cloud data on the first start, the two
// overlays shown while a save or a load is under way, and the alert for a sign-in that is no
// longer valid. It binds them to the ServerManager, which it creates with the cloud-save list.

#include <vector>

#include "server/ServerManager.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class GameServerClient;
class UiBuilder;

class CloudSaveScreen {
public:
    static ServerManager& Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas,
                                GameServerClient* client, std::vector<SaveElement> saveElements);
};
