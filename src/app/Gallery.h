#pragma once
// The game's picture gallery: plays one fixed script through the headless runner that opens
// every screen and state of the game in turn, from the login scene to the battle modes' return
// popups, lets each settle in fixed frame steps, has it captured as a numbered PNG in a folder
// and closes it again before the next. It opens screens as a player would, pressing the named
// buttons; the states only the game reaches by itself it asks of their manager (the boss fight,
// the power-saving screen, the toast and the alert), or, for the login's popups that only the
// service's answers open, switches on the login manager's panels itself. The device's clocks are
// fixed, so a new data folder with the same account and seed gives the same pictures every time.
// It neither draws nor writes a picture (the capture callback does) and builds no scene. It
// plays the data folder's game as it finds it and the battles it enters credit their takings
// there; it brings the map the unknown area costs and gives back the day's base-defence entry.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine
class HeadlessRunner;

class Gallery {
public:
    // Draws the current frame and writes it to `file` as a PNG; false with `error` when the file
    // cannot be written.
    using Capture = std::function<bool(const std::filesystem::path& file, std::string& error)>;

    enum class Outcome {
        Written,           // every picture is in the folder
        FolderUnwritable,  // the folder cannot be made, or a picture cannot be written in it
        ScreenUnreachable  // a screen of the script cannot be opened (a button is missing or refuses)
    };

    // Game seconds of one frame of the script.
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    Gallery(engine::Runtime& runtime, HeadlessRunner& runner, Capture capture);

    // Makes the folder (and its parents) when missing; false with `error` when it cannot.
    static bool PrepareFolder(const std::filesystem::path& folder, std::string& error);

    // Plays the script from the login scene, writing into `folder` (made when missing) and
    // printing one line per picture written to `out`; at the first failure it stops and `error`
    // says what went wrong.
    Outcome Run(const std::filesystem::path& folder, std::ostream& out, std::string& error);

private:
    void LoginStates();
    void BaseStates();
    void RankingTabs();
    void ShopPages();
    void BattleStates();
    void ModeReturnPopups();

    // Plays `frames` frames of the script.
    void Settle(int frames);
    // Plays frames until `done` holds; `what` names the wait when it never does.
    void SettleUntil(const std::function<bool()>& done, int maxFrames, std::string_view what);
    // The object of that name in the current scene; the script stops without it.
    engine::GameObject& Named(std::string_view name) const;
    // Presses the button on `object` (or on the object of that name); the script stops when it
    // refuses.
    void Press(engine::GameObject& object, std::string_view name);
    void Press(std::string_view name);
    // Captures the frame as the next picture, "NN-name.png".
    void Shoot(std::string_view name);

    engine::Runtime* runtime_;
    HeadlessRunner* runner_;
    Capture capture_;
    std::filesystem::path folder_;
    std::ostream* out_ = nullptr;
    int pictures_ = 0;
};
