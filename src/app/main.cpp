// The outpost program: reads the command line and the configuration, opens the stores, picks
// the account and the game-backend service, starts at the login scene and runs the game
// headless, then prints the summary.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/HeadlessLogin.h"
#include "app/HeadlessRunner.h"
#include "app/InstallationAccount.h"
#include "app/Options.h"
#include "core/GameConfig.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/HeadlessAdvertising.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "scenes/LoginScene.h"
#include "scenes/MainScene.h"
#include "server/EmbeddedGameServer.h"
#include "server/HttpGameServerClient.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

constexpr int kExitUsage = 2;
constexpr int kExitContent = 3;
constexpr int kExitSetUp = 4;  // the account or the service cannot be set up
// The embedded service's database in the data folder.
constexpr const char* kEmbeddedServiceFile = "service.sqlite";
constexpr const char* kBoardsFile = "backend-boards.json";
// Game seconds a headless rewarded video takes to watch.
constexpr double kHeadlessVideoSeconds = 3.0;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParseResult parsed = ParseOptions(arguments);
    if (!parsed.options) {
        std::cerr << "outpost: " << parsed.error << "\n(outpost --help lists the options)\n";
        return kExitUsage;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (!options.headless) {
        engine::Log::Info("this build has no window yet; running headless");
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const std::filesystem::path contentDir = options.contentDir.value_or(OUTPOST_CONTENT_DIR);
    const std::filesystem::path dataDir = options.dataDir.value_or(GameStores::DefaultDataDir());
    GameConfig config = GameConfig::Load(contentDir / "config.json");
    if (options.configFile) {
        std::string error;
        if (!GameConfig::LoadOver(*options.configFile, config, error)) {
            std::cerr << "outpost: --config: " << error << "\n";
            return kExitUsage;
        }
    }
    if (options.server) config.server = *options.server;
    if (config.accountId.empty()) {
        std::string error;
        const std::optional<AccountCredentials> account = InstallationAccount::LoadOrCreate(dataDir, error);
        if (!account) {
            std::cerr << "outpost: the installation's account cannot be kept: " << error << "\n";
            return kExitSetUp;
        }
        config.accountId = account->id;
        config.accountPassword = account->password;
    }
    GameConfig::Set(config);
    GameContent::SetDirectory(contentDir);
    GameStores::Open(dataDir);

    int exitCode = 0;
    try {
        engine::Runtime runtime;
        runtime.random().Seed(options.seed);
        // Without a screen a rewarded video still takes a while to watch, as on a phone.
        if (auto* ads = dynamic_cast<engine::HeadlessAdvertising*>(&runtime.advertising())) {
            ads->SetWatchSeconds(kHeadlessVideoSeconds);
        }
        // Declared after the runtime so it ends first: its worker posts answers to the runtime.
        std::unique_ptr<QueuedGameServerClient> client;
        if (config.server == GameConfig::kEmbeddedServer) {
            client = std::make_unique<EmbeddedGameServer>(runtime, dataDir / kEmbeddedServiceFile, contentDir / kBoardsFile);
        } else {
            try {
                client = std::make_unique<HttpGameServerClient>(runtime, config.server);
            } catch (const std::invalid_argument& error) {
                std::cerr << "outpost: the service address '" << config.server << "' cannot be used: " << error.what()
                          << "\n";
                GameStores::Close();
                return kExitUsage;
            }
        }
        engine::Log::Info("game-backend service: " + config.server);
        GameServerClient* service = client.get();
        runtime.RegisterScene(LoginScene::kName, [service](engine::Scene& scene) {
            LoginScene::Build(scene, service, nullptr, OUTPOST_VERSION);
        });
        runtime.RegisterScene(MainScene::kName, [service](engine::Scene& scene) { MainScene::Build(scene, service); });
        runtime.LoadSceneNow(LoginScene::kName);

        std::optional<AutoplayBot> bot;
        if (options.autoplay) bot.emplace(runtime);
        HeadlessLogin login(config.accountId);
        HeadlessRunner runner(runtime, bot ? &*bot : nullptr);
        runner.SetClient(client.get());
        runner.SetLogin(&login);
        runner.SetCloudActions({options.cloudSave, options.cloudLoad});
        runner.Run(options.frames, options.seconds, g_stop);
        if (options.summaryJson) std::cout << runner.Summary().dump() << std::endl;
    } catch (const ContentError& error) {
        std::cerr << "outpost: the game content is broken: " << error.what() << "\n";
        exitCode = kExitContent;
    }
    GameStores::Close();
    return exitCode;
}
