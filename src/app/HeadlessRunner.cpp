/*
 * Drives the game one frame at a time. Each step waits for the service client, gives either the
 * login player or the bot its turn, runs the frame and then moves the run's own clock. The test
 * between steps ends the run on a stop, a quit or a reached limit, and at a limit it may first
 * hold the run open for a cloud save. That save is tracked in `save_`, which both sides share:
 * once it leaves NotYet the bot no longer plays.
 */
#include "app/HeadlessRunner.h"

#include <string>
#include <string_view>

#include "app/AutoplayBot.h"
#include "app/ClockStart.h"
#include "app/HeadlessLogin.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SteppedClock.h"
#include "engine/Text.h"
#include "scenes/LoginScene.h"
#include "server/QueuedGameServerClient.h"
#include "shop/ShopManager.h"
#include "server/ServerManager.h"
#include "ui/WarningManager.h"
#include "growth/PlayerInfomation.h"
#include "engine/Scene.h"
#include "stages/StageManager.h"

void HeadlessRunner::Run(std::optional<std::int64_t> frames, std::optional<double> seconds,
                         const std::atomic<bool>& stop) {
    Begin();
    while (Continue(frames, seconds, stop)) Step(kFrameSeconds);
}

void HeadlessRunner::Begin() {
    // The runtime may have counted time before this run, so the run's seconds are measured from
    // here.
    start_ = runtime_->time().unscaledTime();
    seconds_ = 0;
}

// With `seconds` at 1, 59 frames give about 0.983 + 0.008, still under 1, so a 60th runs; after it
// the sum is about 1.008 and the run stops. A limit that is not set never ends the run.
bool HeadlessRunner::Continue(std::optional<std::int64_t> frames, std::optional<double> seconds,
                              const std::atomic<bool>& stop) {
    // Counted in unscaled time: a game stopped by a time scale of 0 (a sign-in lost for good)
    // still ends its run.
    seconds_ = runtime_->time().unscaledTime() - start_;
    // A stop or quit leaves before the cloud save is considered, so only a reached limit saves.
    if (stop.load(std::memory_order_relaxed) || runtime_->device().quitRequested()) return false;
    // Stop once the next frame would pass the asked time (half a frame of tolerance for the sum
    // of float frame times).
    const bool timeUp = (frames && frames_ >= *frames) || (seconds && seconds_ + kFrameSeconds * 0.5 > *seconds);
    return !timeUp || SaveBeforeTheEnd();
}

void HeadlessRunner::Step(float realSeconds) {
    if (client_ != nullptr) client_->WaitForAnswers();
    const bool inLogin = InLogin();
    if (inLogin) {
        if (login_ != nullptr) login_->BeforeFrame();
    } else {
        // A main scene after the login (again after a cloud load): the bot starts at its base.
        if (wasInLogin_ && bot_ != nullptr) bot_->StartOver();
        LoadWhenTheBaseShows();
    }
    // Updated after the test above, which needs the previous frame's value to notice that the
    // login has just ended.
    wasInLogin_ = inLogin;
    const bool playing = !inLogin && save_ == SaveStep::NotYet && bot_ != nullptr;
    if (playing) bot_->BeforeFrame();
    runtime_->Frame(realSeconds);
    if (clock_ != nullptr) clock_->Advance(runtime_->time().unscaledDeltaTime());
    // The scene is asked for again because the frame may have switched to the login; `playing`
    // makes sure the bot had its turn before the frame.
    if (playing && !InLogin()) bot_->AfterFrame();
    ++frames_;
    seconds_ = runtime_->time().unscaledTime() - start_;
}

bool HeadlessRunner::InLogin() const { return runtime_->scene().name() == std::string_view(LoginScene::kName); }

bool HeadlessRunner::PressCloudButton(const char* name) {
    engine::Scene& scene = runtime_->scene();
    engine::GameObject* menu = scene.Find("CloudMenu");
    engine::GameObject* button = scene.Find(name);
    if (menu == nullptr || button == nullptr) return false;
    // The menu is clicked first, and the && skips the second button when that click is not
    // accepted.
    return menu->GetComponent<engine::Button>()->Click() && button->GetComponent<engine::Button>()->Click();
}

void HeadlessRunner::LoadWhenTheBaseShows() {
    if (!cloud_.loadAtStart || loadPressed_) return;
    // Set before the press, so a failed one is not retried and a base shown again after the load
    // does not load a second time.
    loadPressed_ = true;
    if (!PressCloudButton("CloudLoad")) engine::Log::Error("the headless run cannot reach the cloud load button");
}

// Called again after each frame once the limit is reached. The first call presses save, later ones
// only look whether the loading panel is still up, and Done makes the result false from then on. A
// run that ends in the login scene saves nothing.
bool HeadlessRunner::SaveBeforeTheEnd() {
    if (!cloud_.saveAtEnd || save_ == SaveStep::Done || runtime_->scene().name() == LoginScene::kName) return false;
    ServerManager& server = ServerManager::instance();
    if (save_ == SaveStep::NotYet) {
        save_ = SaveStep::Waiting;
        // The menu is on the base; a run that ends in battle saves through the same handler.
        if (!PressCloudButton("CloudSave")) server.DataSave(false);
    }
    // No panel, or a hidden one, counts as answered.
    const bool saving = server.loading != nullptr && server.loading->activeInHierarchy();
    if (saving) return true;  // one more frame for the answer
    save_ = SaveStep::Done;
    const WarningManager& warnings = WarningManager::instance();
    cloudToast_ = warnings.label != nullptr ? warnings.label->text() : "";
    return false;
}

nlohmann::json HeadlessRunner::Summary() const {
    nlohmann::json summary;
    summary["frames"] = frames_;
    summary["scene"] = runtime_->scene().name();
    if (cloud_.saveAtEnd) summary["cloudSave"] = cloudToast_;
    if (cloud_.loadAtStart) summary["cloudLoadTime"] = GameStores::progress().GetString(StoreKey::LoadTime);
    summary["seconds"] = seconds_;
    if (seed_) summary["seed"] = *seed_;
    if (clock_ != nullptr) summary["clock"] = ClockStart::Format(clock_->UtcNow(), clock_->localOffset());
    summary["bestStage"] = GameStores::progress().GetInt(StoreKey::BestStage, 0);
    summary["statPoints"] = GameStores::progress().GetInt(StoreKey::StatPoint, 0);
    // The two modes' progress as the game keeps it: the areas unlocked, the best wave, the turret's
    // research levels and the base-defence entries used on the last server day counted.
    summary["bestUnknownStage"] = GameStores::progress().GetInt(StoreKey::BestUnknownStage, 0);
    summary["bestBaseDefense"] = GameStores::progress().GetInt(StoreKey::BestBaseDefense, 0);
    summary["turretDamage"] = GameStores::progress().GetInt(StoreKey::TurretDamage, 0);
    summary["turretSpeed"] = GameStores::progress().GetInt(StoreKey::TurretSpeed, 0);
    summary["baseDefenseCount"] = GameStores::progress().GetInt(StoreKey::BaseDefenseCount, 0);
    nlohmann::json items = nlohmann::json::array();
    // Only flags stored above 0 are listed; an unset one reads as 0.
    for (const char* flag : ShopManager::kItemFlags) {
        if (GameStores::progress().GetInt(flag, 0) > 0) items.push_back(flag);
    }
    summary["items"] = items;
    // These values come from manager instances rather than the progress store, and a run that ends
    // in the login scene reports none of them.
    if (runtime_->scene().name() != LoginScene::kName) {
        nlohmann::json currencies = nlohmann::json::object();
        for (Currency currency : kAllCurrencies) {
            currencies[std::string(CurrencyStoreKey(currency))] = CurrencyManager::instance().GetValue(currency);
        }
        summary["currencies"] = currencies;
        summary["stage"] = StageManager::instance().currentStage;
        summary["exp"] = LevelSystem::instance().exp;
        summary["level"] = LevelSystem::instance().level;
        nlohmann::json statistics = nlohmann::json::object();
        for (const StatusUI& record : PlayerInfomation::instance().statusUI) statistics[record.name] = record.totalValue;
        summary["statistics"] = statistics;
    }
    if (bot_ != nullptr) {
        summary["kills"] = bot_->kills();
        summary["bossKills"] = bot_->bossKills();
        summary["deaths"] = bot_->deaths();
    }
    return summary;
}
