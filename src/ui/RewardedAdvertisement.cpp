#include "ui/RewardedAdvertisement.h"

#include <string>
#include <utility>

#include "core/GameConfig.h"
#include "engine/Runtime.h"
#include "ui/WarningController.h"

void RewardedAdvertisement::Show(bool& watchingAds, std::function<void(engine::ShowResult)> handler) {
    engine::AdvertisingService& service = engine::Runtime::Get().advertising();
    const std::string& placement = GameConfig::Get().rewardedPlacement;
    // One request at a time per caller: a second press while a video runs would grant twice.
    if (!service.IsReady(placement) || watchingAds) {
        WarningController::instance().Alert("광고가 모두 소진 되었습니다. 잠시 후 시도 해주세요");
        return;
    }
    watchingAds = true;
    service.Show(placement, std::move(handler));
}
