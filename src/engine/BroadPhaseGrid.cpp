#include "engine/BroadPhaseGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/MathUtil.h"

namespace engine {

BroadPhaseGrid::BroadPhaseGrid() : bucketFilling_(kBucketCount, 0), heads_(kBucketCount, kNone) {
    balls_.reserve(1024);
    everywhere_.reserve(64);
    seen_.reserve(1024);
}

void BroadPhaseGrid::Clear() {
    balls_.clear();
    everywhere_.clear();
    filedRadius_ = 0.0f;
    filedLow_ = glm::vec2(std::numeric_limits<float>::infinity());
    filedHigh_ = glm::vec2(-std::numeric_limits<float>::infinity());
    if (++filling_ == 0) {
        // The counter came round: no bucket's old number may pass for the new filling's.
        std::fill(bucketFilling_.begin(), bucketFilling_.end(), 0u);
        filling_ = 1;
    }
}

void BroadPhaseGrid::Add(std::uint32_t item, glm::vec3 center, float radius) {
    Ball ball{item, kNone};
    // A square's width of radius at most, so a query widened by the largest never covers
    // more than a few squares more. The square is the one its centre stands on (written so
    // that NaN fails the test).
    if (radius <= kCellSize && center.x >= -kReach && center.x <= kReach && center.z >= -kReach &&
        center.z <= kReach) {
        constexpr float kPerUnit = 1.0f / kCellSize;
        const std::uint32_t bucket = Bucket(Floor(center.x * kPerUnit), Floor(center.z * kPerUnit));
        if (bucketFilling_[bucket] == filling_) ball.next = heads_[bucket];
        bucketFilling_[bucket] = filling_;
        heads_[bucket] = static_cast<std::uint32_t>(balls_.size());
        filedRadius_ = Fmax(filedRadius_, radius);
        filedLow_ = glm::min(filedLow_, glm::vec2(center.x, center.z));
        filedHigh_ = glm::max(filedHigh_, glm::vec2(center.x, center.z));
    } else {
        everywhere_.push_back(item);
    }
    balls_.push_back(ball);
    if (item >= seen_.size()) seen_.resize(item + 1, 0u);
}

void BroadPhaseGrid::NextQuery() {
    if (++query_ == 0) {
        // The counter came round: no stamp may match a new query by accident.
        std::fill(seen_.begin(), seen_.end(), 0u);
        query_ = 1;
    }
}

}  // namespace engine
