#pragma once
// The command line of the game program: what to run (headless or windowed), for how long,
// where the stores and the content live, the seed of chance, the clock to start from, and
// whether to print a summary. Parsing never exits the program itself: it reports a message and
// a status for main() to use.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ClockStart.h"

struct Options {
    bool headless = false;
    std::optional<std::filesystem::path> screenshot;  // draw the last frame to this PNG and exit
    std::optional<std::filesystem::path> gallery;     // write a PNG of every screen to this folder and exit
    double adSeconds = 5.0;                           // the desktop's rewarded video
    bool autoplay = false;                   // the bot plays; otherwise the game idles
    std::optional<std::int64_t> frames;     // run this many frames, then stop
    std::optional<double> seconds;          // or this much game time
    bool summaryJson = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> contentDir;
    std::uint64_t seed = 0;                 // --seed, or the system's seed source when not given
    std::optional<ClockStart> clock;        // the device's and the embedded service's start time
    std::optional<std::filesystem::path> configFile;  // read over the content's configuration
    std::optional<std::string> server;                // "embedded" or a service address; over the file's
    std::optional<std::filesystem::path> ca;          // the one authority an https service's certificate may come from
    bool cloudSave = false;  // the bot's last action is the cloud save; the run ends with its answer
    bool cloudLoad = false;  // the bot loads the cloud save as soon as the main scene shows
    bool help = false;
};

struct ParseResult {
    std::optional<Options> options;  // set when the command line is good
    std::string error;               // otherwise what is wrong with it
};

// A seed for a run started without --seed: 64 bits from the system's random device mixed with
// the clock, so every start draws differently.
std::uint64_t SystemSeed();

// `seedSource` is asked for the seed only when the command line gives none.
ParseResult ParseOptions(const std::vector<std::string>& arguments,
                         const std::function<std::uint64_t()>& seedSource = SystemSeed);

// The text of --help: every option described.
std::string UsageText();
