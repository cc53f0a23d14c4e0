// The outpost program: reads the command line, opens the stores, builds the main scene and
// runs it headless, then prints the summary.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "core/GameConfig.h"
#include "core/GameStores.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "scenes/MainScene.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

constexpr int kExitUsage = 2;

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
    GameStores::Open(options.dataDir.value_or(GameStores::DefaultDataDir()));

    {
        engine::Runtime runtime;
        runtime.random().Seed(options.seed);
        runtime.RegisterScene(MainScene::kName, MainScene::Build);
        runtime.LoadSceneNow(MainScene::kName);

        HeadlessRunner runner(runtime);
        runner.Run(options.frames, options.seconds, g_stop);
        if (options.summaryJson) std::cout << runner.Summary().dump() << std::endl;
    }
    GameStores::Close();
    return 0;
}
