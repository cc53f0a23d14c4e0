#pragma once
// The process-wide home of the game's two stores: the progress store and the settings store.
// main() opens them on the data folder before the first scene, every scene and manager reaches
// them through progress() and settings(), and Close() at exit saves both. It holds the stores and
// picks the data folder; what the entries mean is for the code that reads them. Tests open the
// stores on a temporary folder with Open(folder) and end with Close().

#include "core/KeyValueStore.h"

#include <filesystem>

class GameStores {
public:
    static constexpr const char* kProgressFileName = "progress.db";
    static constexpr const char* kSettingsFileName = "settings.db";

    // Opens progress.db and settings.db in dataDir (created when absent). Stores that are
    // already open are saved and closed first. A file that cannot be written during play is
    // told to the player in the current scene's alert popup.
    static void Open(const std::filesystem::path& dataDir);
    // A use before Open logs an error and gets memory-only stores, so the game still runs.
    static KeyValueStore& progress();
    static KeyValueStore& settings();
    // Saves and closes both stores.
    static void Close();

    // $XDG_DATA_HOME/outpost, or $HOME/.local/share/outpost when XDG_DATA_HOME is unset or empty;
    // a folder "outpost" under the working directory when neither is set.
    static std::filesystem::path DefaultDataDir();
};
