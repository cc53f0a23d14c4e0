/*
 * Turns the command line into an Options value or one line of error text, and holds the usage text
 * and the default seed. Parsing makes one pass in which an argument sets its field or ends the
 * parse with a message; numbers go through three strict readers that accept only a fully consumed
 * text. Checks across options come after the pass, so the order on the command line does not
 * matter to them. The seed source is called last, and only when no seed was given.
 */
#include "app/Options.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <random>

namespace {

// from_chars skips no leading space and takes no plus sign, and the comparison with `end` refuses
// what is left over: 12 passes, 12x and an empty text do not. A number beyond 64 bits comes back
// as an error code and fails too. The sign is left to the caller, so -5 is read.
bool ParseInteger(const std::string& text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Covers the full range up to 18446744073709551615; one more is out of range and fails. A leading
// minus is refused rather than wrapped round.
bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty() && text[0] != '-';
}

// from_chars also reads inf and nan, which isfinite turns away: a nan would pass the callers' test
// for negative values, since nan < 0 is false. An exponent is allowed, so 1e3 gives 1000.
bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

// Two 32-bit draws fill the high and the low half of the seed.
std::uint64_t SystemSeed() {
    std::random_device device;
    const std::uint64_t drawn = (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
    // The clock as well, for a system whose random device repeats itself.
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // XOR mixes the ticks in without losing the randomness of the drawn bits.
    return drawn ^ static_cast<std::uint64_t>(ticks);
}

// Nothing in the code ties this text to ParseOptions, so an option added, renamed or given another
// default has to be changed here by hand. The line breaks are written out, as adjacent literals
// join without any.
std::string UsageText() {
    return "Usage: outpost [options]\n"
           "\n"
           "Outpost: a soldier beside his base holds off zombies; kills pay for research,\n"
           "training and textbooks that make him stronger.\n"
           "\n"
           "Options:\n"
           "  --headless          run without a window, in fixed frame steps of 1/60 s (the default\n"
           "                      where there is no display)\n"
           "  --screenshot FILE   play in fixed frame steps (--frames N, default 1), draw the frame in\n"
           "                      a hidden 1280x720 window and write it to FILE as a PNG, then exit\n"
           "  --gallery DIR       open every screen and state of the game in turn (login, base, growth\n"
           "                      screens, boards, battles, popups) in a hidden 1280x720 window and\n"
           "                      write one numbered PNG of each to DIR (made when missing), then exit;\n"
           "                      a new --data-dir with the same account and --seed gives the same pictures\n"
           "  --ad-seconds S      seconds the desktop's rewarded video lasts (default 5)\n"
           "  --autoplay          let the game play itself as a player would: battles, spending, missions\n"
           "  --frames N          stop after N frames (N >= 0)\n"
           "  --seconds S         stop after S seconds of game time (S >= 0)\n"
           "  --summary json      print one JSON object with the run's results at the end\n"
           "  --data-dir DIR      keep the progress and settings stores in DIR\n"
           "                      (default: $XDG_DATA_HOME/outpost, or ~/.local/share/outpost)\n"
           "  --content-dir DIR   read the game's content from DIR (default: the installed content)\n"
           "  --seed S            seed of the game's random draws (a whole number >= 0); without it\n"
           "                      every start draws from a new seed, which the summary reports\n"
           "  --clock TIME        start the device's clocks and the embedded service's clock at TIME,\n"
           "                      ISO 8601 with its offset (2026-12-24T23:59:00+09:00), and move them\n"
           "                      with the game's frames (default: the system's clock)\n"
           "  --config FILE       read a configuration over the built-in one: \"server\", \"account\"\n"
           "                      {\"id\", \"password\"}, \"advertising\", \"links\", \"rankingBoards\"\n"
           "  --server URL        the game-backend service: \"embedded\" (inside the game, the default)\n"
           "                      or the address of a running outpost-backend (http://127.0.0.1:8650,\n"
           "                      or https://... to reach it over TLS)\n"
           "  --ca FILE           trust only this certificate authority (PEM) for an https:// service\n"
           "                      (default: the system's authorities); certificates are always checked\n"
           "  --cloud-save        save to the cloud as the run's last action; the run ends when the\n"
           "                      service has answered\n"
           "  --cloud-load        load the cloud save as soon as the base shows; the game signs in\n"
           "                      again, then idles or (with --autoplay) plays on the loaded values\n"
           "  --help              show this text and exit\n"
           "\n"
           "Without --frames or --seconds the game runs until it is closed (Ctrl+C headless).\n"
           "In the window: the mouse or a finger presses buttons and drags the stick, WASD or the\n"
           "arrows move, Escape is back, F11 toggles fullscreen.\n";
}

// A failure returns no options and a message, success the options and an empty message. A valued
// option given twice keeps its last value: --frames 5 --frames 9 stops after 9.
ParseResult ParseOptions(const std::vector<std::string>& arguments,
                         const std::function<std::uint64_t()>& seedSource) {
    Options options;
    bool seedGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Takes the argument after the option and moves `i` onto it, so the loop's own step goes
        // past it. The next argument is taken whatever it looks like: --frames --headless fails
        // because --headless is not a number. False, with `out` untouched, when the option came
        // last.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= arguments.size()) return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a later mistake still gives an error instead of the
            // help.
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screenshot") {
            // `value` has to run first, as it fills the text the second test reads; an empty
            // argument counts as a missing one.
            if (!value(text) || text.empty()) return {std::nullopt, "--screenshot needs a file"};
            options.screenshot = std::filesystem::path(text);
        } else if (arg == "--gallery") {
            if (!value(text) || text.empty()) return {std::nullopt, "--gallery needs a folder"};
            options.gallery = std::filesystem::path(text);
        } else if (arg == "--ad-seconds") {
            double seconds = 0;
            if (!value(text)) return {std::nullopt, "--ad-seconds needs a number of seconds"};
            if (!ParseSeconds(text, seconds) || seconds < 0)
                return {std::nullopt, "--ad-seconds: '" + text + "' is not a number of seconds >= 0"};
            options.adSeconds = seconds;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--frames") {
            std::int64_t frames = 0;
            if (!value(text)) return {std::nullopt, "--frames needs a number of frames"};
            if (!ParseInteger(text, frames) || frames < 0)
                return {std::nullopt, "--frames: '" + text + "' is not a whole number of frames >= 0"};
            // A given 0 is a limit too and stays distinct from no --frames, since the field is
            // then set.
            options.frames = frames;
        } else if (arg == "--seconds") {
            double seconds = 0;
            if (!value(text)) return {std::nullopt, "--seconds needs a number of seconds"};
            if (!ParseSeconds(text, seconds) || seconds < 0)
                return {std::nullopt, "--seconds: '" + text + "' is not a number of seconds >= 0"};
            options.seconds = seconds;
        } else if (arg == "--summary") {
            if (!value(text)) return {std::nullopt, "--summary needs a format (json)"};
            if (text != "json") return {std::nullopt, "--summary: unknown format '" + text + "' (only json)"};
            options.summaryJson = true;
        } else if (arg == "--data-dir") {
            if (!value(text) || text.empty()) return {std::nullopt, "--data-dir needs a folder"};
            options.dataDir = std::filesystem::path(text);
        } else if (arg == "--content-dir") {
            if (!value(text) || text.empty()) return {std::nullopt, "--content-dir needs a folder"};
            options.contentDir = std::filesystem::path(text);
        } else if (arg == "--seed") {
            std::uint64_t seed = 0;
            if (!value(text)) return {std::nullopt, "--seed needs a number"};
            if (!ParseUnsigned(text, seed)) return {std::nullopt, "--seed: '" + text + "' is not a whole number >= 0"};
            options.seed = seed;
            // A flag is needed because 0, like any other 64-bit value, is a seed that may be asked
            // for.
            seedGiven = true;
        } else if (arg == "--clock") {
            if (!value(text)) return {std::nullopt, std::string("--clock needs a time like 2026-12-24T23:59:00+09:00")};
            std::string error;
            options.clock = ClockStart::Parse(text, error);
            // Parse leaves the reason in `error`; only the option's name is put in front.
            if (!options.clock) return {std::nullopt, "--clock: " + error};
        } else if (arg == "--config") {
            if (!value(text) || text.empty()) return {std::nullopt, "--config needs a file"};
            options.configFile = std::filesystem::path(text);
        } else if (arg == "--server") {
            if (!value(text) || text.empty()) return {std::nullopt, "--server needs \"embedded\" or an address"};
            // Kept as typed; whether the address can be used is not tested here.
            options.server = text;
        } else if (arg == "--ca") {
            if (!value(text) || text.empty()) return {std::nullopt, "--ca needs a certificate authority file"};
            options.ca = std::filesystem::path(text);
        } else if (arg == "--cloud-save") {
            options.cloudSave = true;
        } else if (arg == "--cloud-load") {
            options.cloudLoad = true;
        } else {
            return {std::nullopt, "unknown option '" + arg + "'"};
        }
    }
    // These tests ask whether an option was given, not what its value is, so --frames 0 --seconds
    // 0 is refused as well.
    if (options.frames && options.seconds) return {std::nullopt, "give --frames or --seconds, not both"};
    if (options.screenshot && options.headless) return {std::nullopt, "--screenshot draws a window: not with --headless"};
    if (options.gallery && (options.headless || options.screenshot))
        return {std::nullopt, "--gallery draws a window of its own: not with --headless or --screenshot"};
    // What drives the run counts as scripted; --seed, --data-dir and --server are not in the list
    // and may go with --gallery.
    const bool scripted = options.autoplay || options.frames || options.seconds || options.cloudSave ||
                          options.cloudLoad || options.clock;
    if (options.gallery && scripted)
        return {std::nullopt, "--gallery plays its own script: not with --autoplay, --frames, --seconds, "
                              "--cloud-save, --cloud-load or --clock"};
    // Drawn after the checks, so a refused command line does not call the source.
    if (!seedGiven) options.seed = seedSource();
    return {options, {}};
}
