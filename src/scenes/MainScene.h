#pragma once
// Builds the main scene: the managers, the base screen with its currency bar and stage
// selection, the stage information popup, the warning toast and the alert popup, and the
// references between them, in the order in which they must wake. It is the scene editor of the
// game written in code; the values it places come from content/.

#include <string>

namespace engine {
class Scene;
}
class GameServerClient;
struct MainSceneContent;

class MainScene {
public:
    static constexpr const char* kName = "MainScene";

    // `client` is the game-backend service the cloud save, the rankings and the server clock
    // use; without one they answer as if the service could not be reached.
    static void Build(engine::Scene& scene, GameServerClient* client = nullptr);
    // The same from content read before (MainSceneContent), which it only reads.
    static void Build(engine::Scene& scene, GameServerClient* client, const MainSceneContent& content);
};
