#pragma once
// The process-wide home of the game's two stores: the progress store and the settings store.
// main() opens them on the data folder before the first scene, every scene and manager reaches
// them through progress() and settings(), and Close() at exit saves both and waits for their
// writer threads. What the writers find for the player reaches the game thread through
// DeliverNotices(), which the main scene calls every frame. It holds the stores and picks the
// data folder; what the entries mean is for the code that reads them. Tests open the stores on a
// temporary folder with Open(folder) and end with Close().

#include "core/KeyValueStore.h"

#include <filesystem>

class GameStores {
public:
    static constexpr const char* kProgressFileName = "progress.db";
    static constexpr const char* kSettingsFileName = "settings.db";

    // Opens progress.db and settings.db in dataDir (created when absent). Stores that are
    // already open are saved and closed first. A file that cannot be written during play is
    // told through the notice handler (see SetNoticeHandler).
    static void Open(const std::filesystem::path& dataDir);
    // A use before Open logs an error and gets memory-only stores, so the game still runs.
    static KeyValueStore& progress();
    static KeyValueStore& settings();
    // Saves and closes both stores, waiting until their writers have tried every change.
    static void Close();
    // Waits until both stores' writers have tried every Save so far; true when both files hold them.
    static bool Flush();
    // Called by the runtime at the start and the end of every frame of the game: the Saves a
    // frame makes reach the writers in one hand-over per store at its end (see
    // KeyValueStore::BeginGathering).
    static void BeginFrame();
    static void EndFrame();
    // Hands what the stores' writers found since the last call (a file that cannot be written)
    // to the notice handler, on the game thread; cheap when there is nothing to tell.
    static void DeliverNotices();
    // Who shows those notices to the player (the main scene's alert popup); empty drops them,
    // with the writer's own log line as their only trace.
    static void SetNoticeHandler(KeyValueStore::NoticeHandler handler);

    // $XDG_DATA_HOME/outpost, or $HOME/.local/share/outpost when XDG_DATA_HOME is unset or empty;
    // a folder "outpost" under the working directory when neither is set.
    static std::filesystem::path DefaultDataDir();
};
