// Loads arbitrary text as each content file of the game: the first byte picks the file, the rest
// is its text. A loader must give its content or a ContentError naming the file, never another
// exception or a crash.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/ExpDB.h"
#include "core/GameContent.h"
#include "engine/Log.h"
#include "scenes/AudioContent.h"
#include "scenes/BattleContent.h"
#include "scenes/CloudSaveContent.h"
#include "scenes/GrowthContent.h"
#include "scenes/MissionContent.h"
#include "scenes/VisualContent.h"

namespace {

struct Loader {
    const char* file;
    std::function<void()> load;
};

const Loader kLoaders[] = {
    {"audio.json", [] { AudioContent::Load(); }},
    {"battle.json", [] { BattleContent::Load(); }},
    {"cloudsave.json", [] { CloudSaveContent::Load(); }},
    {"growth.json", [] { GrowthContent::Load(); }},
    {"missions.json", [] { MissionContent::Load(); }},
    {"visuals.json", [] { VisualContent::Load(); }},
    {"ExpDB.csv",
     [] {
         ExpDB table;
         table.Awake();
     }},
};

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "outpost-content-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        GameContent::SetDirectory(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Loader& loader = kLoaders[data[0] % std::size(kLoaders)];
    std::ofstream(Folder() / loader.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    engine::LogCapture quiet;
    try {
        loader.load();
    } catch (const ContentError&) {
    }
    return 0;
}
