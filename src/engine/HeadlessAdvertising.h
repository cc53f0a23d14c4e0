#pragma once
// Advertising without a screen: a video is "ready" when the script says so (ready by default),
// and every show answers with the scripted result (Finished by default), as if the player had
// watched it to the end: in the next frame, or after the set watching time of game time. Tests
// queue results and readiness as they need; the headless runner sets a watching time. While a
// video plays it looks at the clock once a frame through one posted call that allocates nothing.

#include <deque>
#include <functional>
#include <string>
#include <vector>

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
    // Game seconds a video takes from Show to its answer; 0 answers in the next frame.
    void SetWatchSeconds(double seconds) { watchSeconds_ = seconds; }

    // What happened.
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    int showCount() const { return showCount_; }
    const std::string& lastPlacement() const { return lastPlacement_; }

private:
    struct PendingAnswer {
        double due;  // game time of the answer
        std::function<void(ShowResult)> done;
        ShowResult result;
    };

    // Answers `done` once the game time reaches `due`, checking at the start of each frame.
    void AnswerAt(double due, std::function<void(ShowResult)> done, ShowResult result);
    // The start-of-frame check: answers every video whose time has come, in the order shown.
    void AnswerDue();
    void PostCheck();

    Runtime* runtime_;
    std::vector<PendingAnswer> pending_;
    std::vector<PendingAnswer> answering_;  // the answers of this frame's check, kept for its capacity
    bool checkPosted_ = false;
    double watchSeconds_ = 0.0;
    bool ready_ = true;
    std::deque<ShowResult> results_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    int showCount_ = 0;
    std::string lastPlacement_;
};

}  // namespace engine
