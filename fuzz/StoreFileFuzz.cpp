// Opens a store file made of arbitrary bytes: whatever the file holds, the store must open (its
// own, a fresh one after moving a damaged file aside, or memory only), read, write and save
// without a crash.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/KeyValueStore.h"
#include "engine/Log.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "outpost-store-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::filesystem::path file = Folder() / "progress.db";
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) std::filesystem::remove_all(entry.path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        KeyValueStore store(file);
        store.GetInt("Level");
        store.GetDouble("Gold");
        store.GetString("Nickname");
        store.SetInt("Level", 2);
        store.SetString("Nickname", "좀비사냥꾼");
        store.Save();
    }
    return 0;
}
