#pragma once
// The rewarded-advertisement call every bonus of the game goes through (the return bonus of a
// normal battle, the shop's advertisement offers): refuse with the alert when no video is ready
// or the caller's previous request has not answered yet; otherwise mark the caller as watching
// and show the video of the configured placement ("rewardedVideo"). The caller's handler clears
// its own flag and decides what to grant.

#include <functional>

#include "engine/Advertising.h"

class RewardedAdvertisement {
public:
    // `watchingAds` is the caller's own flag; `handler` receives the result in a later frame.
    static void Show(bool& watchingAds, std::function<void(engine::ShowResult)> handler);
};
