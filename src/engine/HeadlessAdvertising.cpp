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
    pending_.push_back(PendingAnswer{due, std::move(done), result});
    PostCheck();
}

void HeadlessAdvertising::PostCheck() {
    if (checkPosted_) return;
    checkPosted_ = true;
    runtime_->Post([this] { AnswerDue(); });
}

void HeadlessAdvertising::AnswerDue() {
    checkPosted_ = false;
    const double now = runtime_->time().time();
    // The answers leave the list before any is called: a callback may show the next video.
    for (PendingAnswer& answer : pending_) {
        if (now + kDueToleranceSeconds >= answer.due) answering_.push_back(std::move(answer));
    }
    // The rest keep their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (now + kDueToleranceSeconds >= pending_[i].due) continue;
        if (i != kept) pending_[kept] = std::move(pending_[i]);
        ++kept;
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
    if (!pending_.empty()) PostCheck();
    for (PendingAnswer& answer : answering_) {
        if (answer.done) answer.done(answer.result);
    }
    answering_.clear();
}

}  // namespace engine
