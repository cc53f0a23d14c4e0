#pragma once
// Builds the login scene: the title, the status line, the community link, the nickname panel,
// the block alert, the update popup, the fade and the warning toast, with the LoginManager that
// runs the sign-in flow over them. The app gives it the game-backend client, the phone's sign-in
// for games (none on the desktop) and this build's version; the account and links come from the
// game's configuration.

#include <string>

namespace engine {
class Scene;
}
class GameServerClient;
class GamesSignIn;

class LoginScene {
public:
    static constexpr const char* kName = "LoginScene";

    static void Build(engine::Scene& scene, GameServerClient* client, GamesSignIn* gamesSignIn,
                      const std::string& applicationVersion);
};
