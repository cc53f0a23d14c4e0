// The outpost program: reads the command line, opens the stores, builds the main scene and
// runs it headless, then prints the summary.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "core/GameConfig.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/HeadlessAdvertising.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "scenes/MainScene.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

constexpr int kExitUsage = 2;
constexpr int kExitContent = 3;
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
    GameConfig::Set(GameConfig::Load(contentDir / "config.json"));
    GameContent::SetDirectory(contentDir);
    GameStores::Open(options.dataDir.value_or(GameStores::DefaultDataDir()));

    int exitCode = 0;
    try {
        engine::Runtime runtime;
        runtime.random().Seed(options.seed);
        // Without a screen a rewarded video still takes a while to watch, as on a phone.
        if (auto* ads = dynamic_cast<engine::HeadlessAdvertising*>(&runtime.advertising())) {
            ads->SetWatchSeconds(kHeadlessVideoSeconds);
        }
        runtime.RegisterScene(MainScene::kName, MainScene::Build);
        runtime.LoadSceneNow(MainScene::kName);

        std::optional<AutoplayBot> bot;
        if (options.autoplay) bot.emplace(runtime);
        HeadlessRunner runner(runtime, bot ? &*bot : nullptr);
        runner.Run(options.frames, options.seconds, g_stop);
        if (options.summaryJson) std::cout << runner.Summary().dump() << std::endl;
    } catch (const ContentError& error) {
        std::cerr << "outpost: the game content is broken: " << error.what() << "\n";
        exitCode = kExitContent;
    }
    GameStores::Close();
    return exitCode;
}
