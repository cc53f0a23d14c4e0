#pragma once
// Advertising without a screen: a video is "ready" when the script says so (ready by default),
// and every show answers in the next frame with the scripted result (Finished by default), as
// if the player had watched it to the end. Tests queue results and readiness as they need.

#include <deque>
#include <string>

#include "engine/Advertising.h"

namespace engine {

class Runtime;

class HeadlessAdvertising : public AdvertisingService {
public:
    explicit HeadlessAdvertising(Runtime& runtime) : runtime_(&runtime) {}

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId, std::function<void(ShowResult)> done) override;

    // Script.
    void SetReady(bool ready) { ready_ = ready; }
    void QueueResult(ShowResult result) { results_.push_back(result); }

    // What happened.
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    int showCount() const { return showCount_; }
    const std::string& lastPlacement() const { return lastPlacement_; }

private:
    Runtime* runtime_;
    bool ready_ = true;
    std::deque<ShowResult> results_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    int showCount_ = 0;
    std::string lastPlacement_;
};

}  // namespace engine
