#pragma once
// The physics world's broad phase: balls filed by the square of the ground plane (x, z) their
// centre stands on, so a query meets only the balls near it instead of every ball of the
// scene. It is refilled for every physics step and keeps its storage, so a steady-state step
// allocates nothing; each ball joins its square's list as it is added, so filling it sorts
// nothing. It tells which items may touch, never whether they do: the world tests
// those itself. A ball larger than a square, too far out or not finite is met by every query.

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class BroadPhaseGrid {
public:
    // Units on a side of one square: about a zombie's reach, so a query looks at a few squares.
    static constexpr float kCellSize = 2.0f;
    // Squares filed under one number of a hashed table; squares sharing a number only cost
    // extra candidates.
    static constexpr std::uint32_t kBucketCount = 256;
    // A query covering more squares than this looks at every ball.
    static constexpr int kMaxQueryCells = 64;
    // Units from the origin beyond which coordinates are not filed into squares.
    static constexpr float kReach = 1.0e6f;

    BroadPhaseGrid();

    // Starts a new filling; items are small numbers (the world's entry indices).
    void Clear();
    // Files the ball; queries meet every ball added since the filling started.
    void Add(std::uint32_t item, glm::vec3 center, float radius);

    // Calls visit(item) once for every item added whose ball may reach into this one.
    template <class Visit>
    void Query(glm::vec3 center, float radius, Visit&& visit) {
        // A query that stays clear, by a square's width, of the box around every filed centre
        // meets none of them (a shot flying off into the empty field); a NaN fails every test
        // here and goes on to meet every ball.
        const float reach = radius + filedRadius_ + kCellSize;
        if (everywhere_.empty() && (center.x + reach < filedLow_.x || center.x - reach > filedHigh_.x ||
                                    center.z + reach < filedLow_.y || center.z - reach > filedHigh_.y)) {
            return;
        }
        NextQuery();
        // A filed ball stands in a square its own radius away at most.
        Cells cells;
        if (!CellsOf(center, radius + filedRadius_, cells)) {
            for (const Ball& ball : balls_) Offer(ball.item, visit);
            return;
        }
        for (int x = cells.x0; x <= cells.x1; ++x) {
            for (int z = cells.z0; z <= cells.z1; ++z) {
                const std::uint32_t bucket = Bucket(x, z);
                if (bucketFilling_[bucket] != filling_) continue;  // nothing filed there this time
                for (std::uint32_t k = heads_[bucket]; k != kNone; k = balls_[k].next) Offer(balls_[k].item, visit);
            }
        }
        for (const std::uint32_t item : everywhere_) Offer(item, visit);
    }

private:
    struct Cells {
        int x0 = 0;
        int z0 = 0;
        int x1 = 0;
        int z1 = 0;
    };
    // Ends a bucket's list.
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    struct Ball {
        std::uint32_t item;
        std::uint32_t next;  // the ball filed before it in its bucket, or kNone
    };

    // The squares a ball covers; false when they are too many or not to be counted. Inline, as
    // Bucket: every mover's query of every physics step asks them.
    static bool CellsOf(glm::vec3 center, float radius, Cells& cells) {
        const float lowX = center.x - radius;
        const float highX = center.x + radius;
        const float lowZ = center.z - radius;
        const float highZ = center.z + radius;
        // Written so that NaN fails every test.
        if (!(lowX >= -kReach && highX <= kReach && lowZ >= -kReach && highZ <= kReach)) return false;
        constexpr float kPerUnit = 1.0f / kCellSize;
        cells.x0 = Floor(lowX * kPerUnit);
        cells.x1 = Floor(highX * kPerUnit);
        cells.z0 = Floor(lowZ * kPerUnit);
        cells.z1 = Floor(highZ * kPerUnit);
        const auto across = static_cast<std::int64_t>(cells.x1) - cells.x0 + 1;
        const auto deep = static_cast<std::int64_t>(cells.z1) - cells.z0 + 1;
        return across * deep <= kMaxQueryCells;
    }
    static std::uint32_t Bucket(int x, int z) {
        const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
        return h & (kBucketCount - 1);
    }
    // The square index of a coordinate already known to lie within the reach.
    static int Floor(float value) {
        const int truncated = static_cast<int>(value);
        return truncated - (value < static_cast<float>(truncated) ? 1 : 0);
    }
    void NextQuery();
    template <class Visit>
    void Offer(std::uint32_t item, Visit& visit) {
        if (seen_[item] == query_) return;
        seen_[item] = query_;
        visit(item);
    }

    std::vector<Ball> balls_;  // every ball added, met by a query too wide for the squares
    // By bucket, for the buckets whose filling number is this filling's: the last ball filed
    // there. A step files a few dozen balls into a few of the buckets, so a filling touches
    // only the buckets it uses and leaves the others' old heads unread.
    std::vector<std::uint32_t> bucketFilling_;
    std::vector<std::uint32_t> heads_;
    std::uint32_t filling_ = 0;
    std::vector<std::uint32_t> everywhere_;
    std::vector<std::uint32_t> seen_;    // by item: the last query that met it
    std::uint32_t query_ = 0;
    float filedRadius_ = 0.0f;  // the largest radius among the filed balls
    // The box, in (x, z), around the centres of the filed balls; empty (low above high) when
    // none is filed.
    glm::vec2 filedLow_{std::numeric_limits<float>::infinity()};
    glm::vec2 filedHigh_{-std::numeric_limits<float>::infinity()};
};

}  // namespace engine
