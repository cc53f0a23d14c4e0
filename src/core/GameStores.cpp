#include "core/GameStores.h"

#include "engine/Log.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Destroyed at exit like any static, so stores that nobody closed are still saved.
std::unique_ptr<KeyValueStore> g_progress;
std::unique_ptr<KeyValueStore> g_settings;

void EnsureOpen() {
    if (g_progress != nullptr) return;
    engine::Log::Error("the game stores were used before GameStores::Open; keeping them in memory only");
    g_progress = std::make_unique<KeyValueStore>();
    g_settings = std::make_unique<KeyValueStore>();
}

// Who tells the player what a store's writer found; nobody until a scene that can show it says so.
KeyValueStore::NoticeHandler g_noticeHandler;

void ShowStoreNotice(const std::string& text) {
    if (g_noticeHandler) g_noticeHandler(text);
}

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

void GameStores::Open(const std::filesystem::path& dataDir) {
    Close();
    // The two files open side by side: each of a new installation's files waits for several syncs
    // of the disk at its creation, and neither needs the other. The folder is made first, so the
    // two never race to make it.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::unique_ptr<KeyValueStore> settings;
    std::optional<std::thread> opening;
    try {
        opening.emplace([&settings, &dataDir] { settings = std::make_unique<KeyValueStore>(dataDir / kSettingsFileName); });
    } catch (const std::system_error&) {
        settings = std::make_unique<KeyValueStore>(dataDir / kSettingsFileName);
    }
    g_progress = std::make_unique<KeyValueStore>(dataDir / kProgressFileName);
    if (opening) opening->join();
    g_settings = std::move(settings);
    g_progress->SetNoticeHandler(ShowStoreNotice);
    g_settings->SetNoticeHandler(ShowStoreNotice);
}

KeyValueStore& GameStores::progress() {
    EnsureOpen();
    return *g_progress;
}

KeyValueStore& GameStores::settings() {
    EnsureOpen();
    return *g_settings;
}

bool GameStores::Flush() {
    if (g_progress == nullptr) return false;
    const bool progressKept = g_progress->Flush();
    return g_settings->Flush() && progressKept;
}

void GameStores::BeginFrame() {
    if (g_progress == nullptr) return;
    g_progress->BeginGathering();
    g_settings->BeginGathering();
}

void GameStores::EndFrame() {
    if (g_progress == nullptr) return;
    g_progress->EndGathering();
    g_settings->EndGathering();
}

void GameStores::SetNoticeHandler(KeyValueStore::NoticeHandler handler) { g_noticeHandler = std::move(handler); }

void GameStores::DeliverNotices() {
    if (g_progress == nullptr) return;
    g_progress->DeliverNotices();
    g_settings->DeliverNotices();
}

void GameStores::Close() {
    // The settings' last changes go to their writer first, so that their commit runs while the
    // progress closes (its own last commit and the copy of its log into the file).
    if (g_settings != nullptr) g_settings->Save();
    g_progress.reset();
    g_settings.reset();
}

std::filesystem::path GameStores::DefaultDataDir() {
    if (const char* dataHome = NonEmptyEnv("XDG_DATA_HOME")) return std::filesystem::path(dataHome) / "outpost";
    if (const char* home = NonEmptyEnv("HOME")) return std::filesystem::path(home) / ".local" / "share" / "outpost";
    return "outpost";
}
