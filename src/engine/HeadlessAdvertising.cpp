#include "engine/HeadlessAdvertising.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

// Seconds of game time by which a frame may fall short of the due time and still answer, so
// sums of frame steps that round just below it do not wait a frame more.
constexpr double kDueToleranceSeconds = 1e-9;

}  // namespace

void HeadlessAdvertising::Initialize(const std::string& gameId, bool testMode) {
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
}

bool HeadlessAdvertising::IsReady(const std::string& /*placementId*/) const { return initialized_ && ready_; }

void HeadlessAdvertising::Show(const std::string& placementId, std::function<void(ShowResult)> done) {
    ++showCount_;
    lastPlacement_ = placementId;
    ShowResult result = ShowResult::Finished;
    if (!IsReady(placementId)) {
        result = ShowResult::Failed;
    } else if (!results_.empty()) {
        result = results_.front();
        results_.pop_front();
    }
    AnswerAt(runtime_->time().time() + watchSeconds_, std::move(done), result);
}

void HeadlessAdvertising::AnswerAt(double due, std::function<void(ShowResult)> done, ShowResult result) {
    runtime_->Post([this, due, done = std::move(done), result]() mutable {
        if (runtime_->time().time() + kDueToleranceSeconds < due) {
            AnswerAt(due, std::move(done), result);
            return;
        }
        if (done) done(result);
    });
}

}  // namespace engine
