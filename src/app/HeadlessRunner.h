#pragma once
// Runs the game's frames for a number of frames or seconds (or until stopped) and reports what
// happened as one JSON object: headless in fixed frame steps of 1/60 s, or step by step for the
// window, which paces its frames itself.
// Before each frame it waits for the game-backend client's answers, so a run plays the same
// whatever the service's speed; in the login scene the headless login answers the screen, in
// the main scene the bot plays. It can end the run with a cloud save and start it with a cloud
// load, pressing their buttons as a player would, and moves a run's own clock on by each
// frame's time. The scenes it runs are built elsewhere.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
class SteppedClock;
}
class AutoplayBot;
class HeadlessLogin;
class QueuedGameServerClient;

// What the run does with the cloud save besides playing.
struct CloudActions {
    bool saveAtEnd = false;     // the last action is the cloud save; the run ends with its answer
    bool loadAtStart = false;   // the first action in the main scene is the cloud load
};

class HeadlessRunner {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // With a bot the game is played; without one it idles.
    explicit HeadlessRunner(engine::Runtime& runtime, AutoplayBot* bot = nullptr) : runtime_(&runtime), bot_(bot) {}

    // The service client to wait for, the login scene's player and the cloud actions.
    void SetClient(QueuedGameServerClient* client) { client_ = client; }
    void SetLogin(HeadlessLogin* login) { login_ = login; }
    void SetCloudActions(CloudActions actions) { cloud_ = actions; }
    // The seed the run's random draws started from, for the summary.
    void SetSeed(std::uint64_t seed) { seed_ = seed; }
    // A clock of the run's own (--clock), moved on after every frame by the frame's unscaled
    // time, as a wall clock keeps going while the game is paused.
    void SetClock(engine::SteppedClock* clock) { clock_ = clock; }

    // Runs until the frame count or the game time is reached, the device asks to quit, or
    // `stop` becomes true. With neither limit it runs until stopped.
    void Run(std::optional<std::int64_t> frames, std::optional<double> seconds, const std::atomic<bool>& stop);

    // The pieces of Run, for a loop that paces its own frames (the window): Begin once, then
    // Step each frame while Continue holds.
    void Begin();
    bool Continue(std::optional<std::int64_t> frames, std::optional<double> seconds, const std::atomic<bool>& stop);
    // One frame of `realSeconds`: the login's and the bot's turn, then the game's frame.
    void Step(float realSeconds);

    std::int64_t framesRun() const { return frames_; }
    double secondsRun() const { return seconds_; }

    // frames, seconds, currencies (store key -> amount), the stage values, the experience and
    // level, the unspent stat points, the modes' progress (best unknown area and base-defence
    // wave, the turret's two research levels, the day's base-defence entries used), every
    // statistic's total (by name) and the shop's item
    // flags owned ("items"), read from the current scene and the progress store; with a bot also its kills, boss kills and deaths; the scene
    // the run ended in; with the cloud save the toast its answer showed ("cloudSave"), with the
    // cloud load the stored time of the last load ("cloudLoadTime", empty when none); the seed
    // when one was set ("seed", so the run can be repeated) and with a clock of the run's own
    // the time it shows at the end ("clock", in the form --clock reads).
    nlohmann::json Summary() const;

private:
    // The login scene is running; compared as a view, so a scene of a name of another length
    // costs no text compare.
    bool InLogin() const;
    // The run's cloud steps; true while the run must go on for the save's answer.
    void LoadWhenTheBaseShows();
    bool SaveBeforeTheEnd();
    // Opens the cloud panel and presses one of its buttons; false when either cannot be pressed.
    bool PressCloudButton(const char* name);

    engine::Runtime* runtime_;
    AutoplayBot* bot_;
    QueuedGameServerClient* client_ = nullptr;
    HeadlessLogin* login_ = nullptr;
    CloudActions cloud_;
    std::optional<std::uint64_t> seed_;
    engine::SteppedClock* clock_ = nullptr;
    bool wasInLogin_ = false;  // the last frame ran the login scene
    bool loadPressed_ = false;
    enum class SaveStep { NotYet, Waiting, Done } save_ = SaveStep::NotYet;
    std::string cloudToast_;
    std::int64_t frames_ = 0;
    double start_ = 0;    // unscaled time when the run began
    double seconds_ = 0;
};
