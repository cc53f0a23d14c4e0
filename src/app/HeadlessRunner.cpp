#include "app/HeadlessRunner.h"

#include <string>

#include "app/AutoplayBot.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Runtime.h"
#include "growth/PlayerInfomation.h"
#include "engine/Scene.h"
#include "stages/StageManager.h"

void HeadlessRunner::Run(std::optional<std::int64_t> frames, std::optional<double> seconds,
                         const std::atomic<bool>& stop) {
    const double start = runtime_->time().time();
    while (!stop.load(std::memory_order_relaxed) && !runtime_->device().quitRequested()) {
        if (frames && frames_ >= *frames) break;
        // Stop once the next frame would pass the asked time (half a frame of tolerance for the
        // sum of float frame times).
        if (seconds && runtime_->time().time() - start + kFrameSeconds * 0.5 > *seconds) break;
        if (bot_ != nullptr) bot_->BeforeFrame();
        runtime_->Frame(kFrameSeconds);
        if (bot_ != nullptr) bot_->AfterFrame();
        ++frames_;
    }
    seconds_ = runtime_->time().time() - start;
}

nlohmann::json HeadlessRunner::Summary() const {
    nlohmann::json summary;
    summary["frames"] = frames_;
    summary["seconds"] = seconds_;
    nlohmann::json currencies = nlohmann::json::object();
    for (Currency currency : kAllCurrencies) {
        currencies[std::string(CurrencyStoreKey(currency))] = CurrencyManager::instance().GetValue(currency);
    }
    summary["currencies"] = currencies;
    summary["stage"] = StageManager::instance().currentStage;
    summary["bestStage"] = GameStores::progress().GetInt(StoreKey::BestStage, 0);
    summary["exp"] = LevelSystem::instance().exp;
    summary["level"] = LevelSystem::instance().level;
    summary["statPoints"] = GameStores::progress().GetInt(StoreKey::StatPoint, 0);
    nlohmann::json statistics = nlohmann::json::object();
    for (const StatusUI& record : PlayerInfomation::instance().statusUI) statistics[record.name] = record.totalValue;
    summary["statistics"] = statistics;
    if (bot_ != nullptr) {
        summary["kills"] = bot_->kills();
        summary["bossKills"] = bot_->bossKills();
        summary["deaths"] = bot_->deaths();
    }
    return summary;
}
