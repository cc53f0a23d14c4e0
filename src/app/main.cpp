// The outpost program: reads the command line and the configuration, opens the stores, picks
// the account and the game-backend service, starts at the login scene and runs the game in a
// window where there is a display (headless where there is none, or when asked), then prints
// the summary. --screenshot plays scripted frames and writes the last one to a PNG; --gallery
// writes a PNG of every screen and state to a folder.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/ClientClosing.h"
#include "app/ContentLocation.h"
#include "app/FrontEndLibrary.h"
#include "app/Gallery.h"
#include "app/GalleryRivals.h"
#include "app/HeadlessLogin.h"
#include "app/HttpClientLibrary.h"
#include "app/HeadlessRunner.h"
#include "app/InstallationAccount.h"
#include "app/Options.h"
#include "core/GameConfig.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/HeadlessAdvertising.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SteppedClock.h"
#include "platform/DesktopFrontEnd.h"
#include "scenes/AudioContent.h"
#include "scenes/LoginScene.h"
#include "scenes/MainScene.h"
#include "scenes/MainSceneContent.h"
#include "server/EmbeddedGameServer.h"
#include "server/DesktopGamesSignIn.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

constexpr int kExitUsage = 2;
constexpr int kExitContent = 3;
constexpr int kExitSetUp = 4;  // the account, the service or a picture's file cannot be set up
constexpr int kExitGalleryScreen = 5;  // a screen of the gallery cannot be opened
// The embedded service's database in the data folder.
constexpr const char* kEmbeddedServiceFile = "service.sqlite";
constexpr const char* kBoardsFile = "backend-boards.json";
// Game seconds a headless rewarded video takes to watch.
constexpr double kHeadlessVideoSeconds = 3.0;
constexpr std::int64_t kScreenshotFrames = 1;  // frames a --screenshot plays without --frames

// How this run shows itself.
enum class Mode { Headless, Window, Screenshot, Gallery };

Mode ChooseMode(const Options& options) {
    if (options.screenshot) return Mode::Screenshot;
    if (options.gallery) return Mode::Gallery;
    if (options.headless) return Mode::Headless;
    if (!FrontEndLibrary::DisplayAvailable()) {
        engine::Log::Info("no display: playing headless");
        return Mode::Headless;
    }
    return Mode::Window;
}

// The window's loop: the front end reads the window before each frame and shows it after, at
// the frame rate the settings ask for; the runner plays the frame in between.
void PlayInWindow(ScreenFrontEnd& frontEnd, HeadlessRunner& runner, const Options& options,
                  const std::atomic<bool>& stop) {
    runner.Begin();
    double frameSeconds = HeadlessRunner::kFrameSeconds;
    while (runner.Continue(options.frames, options.seconds, stop)) {
        frontEnd.BeforeFrame(frameSeconds);
        runner.Step(static_cast<float>(frameSeconds));
        frontEnd.Present();
        frameSeconds = frontEnd.Pace();
    }
}

platform::FrontEndSettings FrontEndFor(Mode mode, const Options& options, const AudioContent& audio) {
    platform::FrontEndSettings settings;
    settings.window.hidden = mode == Mode::Screenshot || mode == Mode::Gallery;
    settings.window.vsync = mode == Mode::Window;
    // A scripted picture needs neither sound nor the overlay's real-time countdown.
    settings.sound = mode == Mode::Window;
    for (const AudioClipContent& clip : audio.clips) settings.clips.emplace_back(clip.name, clip.seconds);
    settings.advertising = mode == Mode::Window;
    settings.purchases = mode == Mode::Window;
    settings.advertisingSeconds = options.adSeconds;
    settings.steering = !options.autoplay;
    return settings;
}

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
    Mode mode = ChooseMode(options);
    if (mode == Mode::Gallery) {
        // Before anything is played: a folder that cannot be made ends the run at once.
        std::string error;
        if (!Gallery::PrepareFolder(*options.gallery, error)) {
            std::cerr << "outpost: --gallery: " << error << "\n";
            return kExitSetUp;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const std::filesystem::path contentDir =
        options.contentDir.value_or(ContentLocation::Find(ContentLocation::ProgramFolder()));
    if (contentDir.empty()) {
        std::cerr << "outpost: the game's content is neither beside the program nor in " << ContentLocation::kInstalled
                  << " from it; give its folder with --content-dir\n";
        return kExitContent;
    }
    const std::filesystem::path dataDir = options.dataDir.value_or(GameStores::DefaultDataDir());
    GameConfig config;
    try {
        config = GameConfig::Load(contentDir / "config.json");
    } catch (const ContentError& error) {
        std::cerr << "outpost: the game content is broken: " << error.what() << "\n";
        return kExitContent;
    }
    if (options.configFile) {
        std::string error;
        if (!GameConfig::LoadOver(*options.configFile, config, error)) {
            std::cerr << "outpost: --config: " << error << "\n";
            return kExitUsage;
        }
    }
    if (options.server) config.server = *options.server;
    GameContent::SetDirectory(contentDir);
    // The installation's account, the stores and the embedded service are made in this folder at
    // the same time, on three threads: it is there before any of them looks for it.
    std::error_code folderFailure;
    std::filesystem::create_directories(dataDir, folderFailure);
    if (folderFailure) {
        std::cerr << "outpost: the data folder " << dataDir.string() << " cannot be made: " << folderFailure.message()
                  << "\n";
        return kExitSetUp;
    }

    int exitCode = 0;
    // Declared before the runtime, whose device reads it to the end, and before the client, whose
    // service reads it.
    std::optional<engine::SteppedClock> clock;
    // Outlives the runtime, so that the service's database closes on the client's worker while the
    // runtime ends and the stores close; `closing` stops the client's answers before the runtime
    // goes.
    std::unique_ptr<QueuedGameServerClient> client;
    try {
        if (options.clock) clock.emplace(options.clock->utc, options.clock->offset);
        engine::Runtime runtime;
        const ClientClosing closing(client);
        runtime.random().Seed(options.seed);
        runtime.SetFrameHooks({GameStores::BeginFrame, GameStores::EndFrame});
        engine::Log::Info("random seed " + std::to_string(options.seed) + " (--seed " + std::to_string(options.seed) +
                          " draws the same again)");
        if (clock) clock->Drive(runtime.device());
        // Without a screen a rewarded video still takes a while to watch, as on a phone.
        if (auto* ads = dynamic_cast<engine::HeadlessAdvertising*>(&runtime.advertising())) {
            ads->SetWatchSeconds(kHeadlessVideoSeconds);
        }
        if (config.server == GameConfig::kEmbeddedServer) {
            backend::BackendClock serviceClock = backend::UtcTime::SystemNow;
            if (clock) serviceClock = [&clock] { return clock->UtcNow().time_since_epoch().count(); };
            if (mode == Mode::Gallery) {
                std::string error;
                const backend::BackendOptions rivals{dataDir / kEmbeddedServiceFile, contentDir / kBoardsFile,
                                                     EmbeddedGameServer::DevicePasswordLimits(), serviceClock};
                if (!GalleryRivals::Seed(rivals, error)) engine::Log::Warning(error);
            }
            client = std::make_unique<EmbeddedGameServer>(runtime, dataDir / kEmbeddedServiceFile,
                                                          contentDir / kBoardsFile,
                                                          EmbeddedGameServer::DevicePasswordLimits(), serviceClock);
        } else {
            try {
                client = HttpClientLibrary::Open(runtime, config.server, options.ca.value_or(std::filesystem::path()));
            } catch (const std::invalid_argument& error) {
                std::cerr << "outpost: the service address '" << config.server << "' cannot be used: " << error.what()
                          << "\n";
                GameStores::Close();
                return kExitUsage;
            } catch (const std::runtime_error& error) {
                std::cerr << "outpost: the service's client cannot be set up: " << error.what() << "\n";
                GameStores::Close();
                return kExitSetUp;
            }
        }
        // The service opens on its worker while the stores open here and the installation's
        // account is read or made beside them: a new installation's files all wait for the disk
        // at their creation.
        client->OpenEarly();
        std::string accountError;
        std::future<std::optional<AccountCredentials>> account;
        if (config.accountId.empty()) {
            account = std::async(std::launch::async | std::launch::deferred, [&dataDir, &accountError] {
                return InstallationAccount::LoadOrCreate(dataDir, accountError);
            });
        }
        GameStores::Open(dataDir);
        if (account.valid()) {
            const std::optional<AccountCredentials> credentials = account.get();
            if (!credentials) {
                std::cerr << "outpost: the installation's account cannot be kept: " << accountError << "\n";
                GameStores::Close();
                return kExitSetUp;
            }
            config.accountId = credentials->id;
            config.accountPassword = credentials->password;
        }
        GameConfig::Set(config);
        engine::Log::Info("game-backend service: " + config.server);
        if (clock && config.server != GameConfig::kEmbeddedServer) {
            engine::Log::Warning("--clock sets the device's clocks only: the service at " + config.server +
                                 " keeps its own");
        }
        GameServerClient* service = client.get();
        DesktopGamesSignIn gamesSignIn(runtime);
        runtime.RegisterScene(LoginScene::kName, [service, &gamesSignIn](engine::Scene& scene) {
            LoginScene::Build(scene, service, &gamesSignIn, OUTPOST_VERSION);
        });
        // Read while the service opens and signs in, which the login waits for anyway; a main
        // scene built again after a cloud load reads no file either.
        const MainSceneContent mainContent = MainSceneContent::Load();
        runtime.RegisterScene(MainScene::kName, [service, &mainContent](engine::Scene& scene) {
            MainScene::Build(scene, service, mainContent);
        });

        std::unique_ptr<ScreenFrontEnd> frontEnd;
        if (mode != Mode::Headless) {
            const platform::FrontEndSettings settings = FrontEndFor(mode, options, mainContent.audio);
            try {
                frontEnd = FrontEndLibrary::Open(runtime, settings);
            } catch (const std::runtime_error& error) {
                if (mode == Mode::Screenshot || mode == Mode::Gallery) {
                    std::cerr << "outpost: " << (mode == Mode::Gallery ? "--gallery" : "--screenshot")
                              << " needs a window: " << error.what() << "\n";
                    GameStores::Close();
                    return kExitSetUp;
                }
                engine::Log::Warning(std::string("the window cannot open (") + error.what() + "); playing headless");
                mode = Mode::Headless;
            }
        }
        // After the front end, which may bring its own advertising service for the scenes to use.
        runtime.LoadSceneNow(LoginScene::kName);

        std::optional<AutoplayBot> bot;
        if (options.autoplay) bot.emplace(runtime);
        HeadlessLogin login(config.accountId);
        HeadlessRunner runner(runtime, bot ? &*bot : nullptr);
        // A person at the window types his own nickname and waits for no one; scripted runs
        // answer the login themselves and wait for each answer, so they play the same every time.
        if (mode != Mode::Window || options.autoplay) runner.SetLogin(&login);
        if (mode != Mode::Window) runner.SetClient(client.get());
        runner.SetCloudActions({options.cloudSave, options.cloudLoad});
        runner.SetSeed(options.seed);
        if (clock) runner.SetClock(&*clock);
        switch (mode) {
            case Mode::Headless: runner.Run(options.frames, options.seconds, g_stop); break;
            case Mode::Window: PlayInWindow(*frontEnd, runner, options, g_stop); break;
            case Mode::Screenshot: {
                const bool timed = options.frames || options.seconds;
                runner.Run(timed ? options.frames : std::optional<std::int64_t>(kScreenshotFrames), options.seconds,
                           g_stop);
                frontEnd->Draw();
                std::string error;
                if (!frontEnd->WritePicture(*options.screenshot, error)) {
                    std::cerr << "outpost: --screenshot: " << error << "\n";
                    exitCode = kExitSetUp;
                }
                break;
            }
            case Mode::Gallery: {
                ScreenFrontEnd& pictures = *frontEnd;
                // Each picture is also looked over for a cut text or a button out of reach, named on
                // the error stream for whoever reviews the gallery.
                Gallery gallery(runtime, runner, [&](const std::filesystem::path& file, std::string& error) {
                    pictures.Draw();
                    for (const std::string& fault : pictures.Audit(runtime.scene())) {
                        std::cerr << "outpost: --gallery: " << file.filename().string() << ": " << fault << "\n";
                    }
                    return pictures.WritePicture(file, error);
                });
                std::string error;
                const Gallery::Outcome outcome = gallery.Run(*options.gallery, std::cout, error);
                if (outcome != Gallery::Outcome::Written) {
                    std::cerr << "outpost: --gallery: " << error << "\n";
                    exitCode = outcome == Gallery::Outcome::FolderUnwritable ? kExitSetUp : kExitGalleryScreen;
                }
                break;
            }
        }
        if (options.summaryJson) std::cout << runner.Summary().dump() << std::endl;
    } catch (const ContentError& error) {
        std::cerr << "outpost: the game content is broken: " << error.what() << "\n";
        exitCode = kExitContent;
    }
    GameStores::Close();
    client.reset();
    return exitCode;
}
