#include "engine/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// Squared units below which a segment or a motion counts as a single point (standing still).
constexpr float kPointSquared = 1e-12f;
// Touches a step keeps room for per registered collider: a bullet in a crowd meets several
// zombies at once, so the lists of a step's hits and of the touching pairs are sized by the
// colliders when they register, never grown inside a step.
constexpr std::size_t kTouchesPerCollider = 2;
// Halvings of the step when searching for the first touch: far below float resolution.
constexpr int kBisectionSteps = 40;
// Golden-section narrowings when two capsules both have length: the interval ends below 1e-9.
constexpr int kGoldenSteps = 48;
constexpr float kGoldenRatio = 0.6180339887f;

bool IsPoint(const Collider::Shape& shape) { return shape.a == shape.b; }
glm::vec3 Middle(const Collider::Shape& shape) { return 0.5f * (shape.a + shape.b); }

// Squared distance between the segments p1-q1 and p2-q2; `s` is the parameter along the first
// segment of the closest point.
float SegmentDistanceSquared(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, float& s) {
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float t = 0.0f;
    s = 0.0f;
    if (a <= kPointSquared && e <= kPointSquared) {
        return glm::dot(r, r);
    }
    if (a <= kPointSquared) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kPointSquared) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denominator = a * e - b * b;
            // Parallel segments: any point of the first will do before t is clamped.
            s = denominator > 1e-6f * a * e ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 gap = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(gap, gap);
}

// Squared distance from the point p to the segment a-b: what SegmentDistanceSquared gives for a
// first segment of no length, in fewer steps (a sweeping ball asks it at every halving).
float PointDistanceSquared(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = b - a;
    const glm::vec3 r = p - a;
    const float e = glm::dot(d, d);
    if (e <= kPointSquared) return glm::dot(r, r);
    const float t = std::clamp(glm::dot(d, r) / e, 0.0f, 1.0f);
    const glm::vec3 gap = p - (a + d * t);
    return glm::dot(gap, gap);
}

float ShapeDistanceSquared(const Collider::Shape& x, const Collider::Shape& y) {
    float s = 0.0f;
    return SegmentDistanceSquared(x.a, x.b, y.a, y.b, s);
}

float TouchDistance(const Collider::Shape& x, const Collider::Shape& y) {
    return x.radius + y.radius + PhysicsWorld::kContactSlop;
}

bool Touching(const Collider::Shape& x, const Collider::Shape& y) {
    const float reach = TouchDistance(x, y);
    return ShapeDistanceSquared(x, y) <= reach * reach;
}

// Two balls: the mover's centre path against a ball of the summed radii.
float SweepBalls(glm::vec3 start, glm::vec3 motion, glm::vec3 still, float reach) {
    const glm::vec3 s = start - still;
    const float reachSquared = reach * reach;
    if (glm::dot(s, s) <= reachSquared) return 0.0f;
    const float a = glm::dot(motion, motion);
    if (a <= kPointSquared) return -1.0f;
    const float closest = -glm::dot(s, motion) / a;
    if (closest <= 0.0f) return -1.0f;  // moving away or across, never nearer than at the start
    const glm::vec3 nearest = s + motion * std::fmin(closest, 1.0f);
    if (glm::dot(nearest, nearest) > reachSquared) return -1.0f;
    const glm::vec3 onLine = s + motion * closest;
    const float inside = std::fmax(0.0f, reachSquared - glm::dot(onLine, onLine));
    return std::clamp(closest - std::sqrt(inside / a), 0.0f, 1.0f);
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& /*scene*/) {
    layerMasks_.fill(kAllLayers);
    entries_.reserve(1024);
    bodies_.reserve(512);
    hits_.reserve(256);
    pairs_.reserve(256);
    live_.reserve(1024);
    awake_.reserve(16);
    slept_.reserve(1024);
    woken_.reserve(1024);
}

float PhysicsWorld::SweepTime(const Collider::Shape& moving, glm::vec3 motion, const Collider::Shape& still) {
    const float reach = TouchDistance(moving, still);
    const glm::vec3 startA = moving.a - motion;
    const glm::vec3 startB = moving.b - motion;
    if (IsPoint(moving) && IsPoint(still)) return SweepBalls(startA, motion, still.a, reach);

    // The distance between a translating segment and a fixed one is convex in the fraction of
    // the step, so the fractions where they touch form one interval: find its nearest point,
    // then halve the way back to the start.
    const float reachSquared = reach * reach;
    const bool ball = IsPoint(moving);
    auto distanceAt = [&](float t) {
        if (ball) return PointDistanceSquared(startA + motion * t, still.a, still.b);
        float s = 0.0f;
        return SegmentDistanceSquared(startA + motion * t, startB + motion * t, still.a, still.b, s);
    };
    if (distanceAt(0.0f) <= reachSquared) return 0.0f;
    if (glm::dot(motion, motion) <= kPointSquared) return -1.0f;

    float nearestTime = 0.0f;
    float nearest = 0.0f;
    if (ball) {
        nearest = SegmentDistanceSquared(startA, moving.a, still.a, still.b, nearestTime);
    } else if (IsPoint(still)) {
        // Seen from the mover, the still ball travels backwards along the motion.
        nearest = SegmentDistanceSquared(still.a, still.a - motion, startA, startB, nearestTime);
    } else {
        float lo = 0.0f;
        float hi = 1.0f;
        float x1 = hi - kGoldenRatio * (hi - lo);
        float x2 = lo + kGoldenRatio * (hi - lo);
        float f1 = distanceAt(x1);
        float f2 = distanceAt(x2);
        for (int i = 0; i < kGoldenSteps; ++i) {
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - kGoldenRatio * (hi - lo);
                f1 = distanceAt(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + kGoldenRatio * (hi - lo);
                f2 = distanceAt(x2);
            }
        }
        nearestTime = f1 <= f2 ? x1 : x2;
        nearest = std::fmin(f1, f2);
        const float atEnd = distanceAt(1.0f);
        if (atEnd < nearest) {
            nearestTime = 1.0f;
            nearest = atEnd;
        }
    }
    if (nearest > reachSquared) return -1.0f;

    float apart = 0.0f;
    float touching = nearestTime;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const float middle = 0.5f * (apart + touching);
        // The two ends are neighbouring floats (or one): every later halving meets the same
        // point again and changes nothing, so the search is done after this one.
        const bool finest = middle == apart || middle == touching;
        if (distanceAt(middle) <= reachSquared) {
            touching = middle;
        } else {
            apart = middle;
        }
        if (finest) break;
    }
    return touching;
}

// Layers -----------------------------------------------------------------------------------------

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Warning("physics layer outside 0 to 31 in a layer collision setting; ignored");
        return;
    }
    const std::uint32_t bitA = 1u << a;
    const std::uint32_t bitB = 1u << b;
    if (collide) {
        layerMasks_[static_cast<std::size_t>(a)] |= bitB;
        layerMasks_[static_cast<std::size_t>(b)] |= bitA;
    } else {
        layerMasks_[static_cast<std::size_t>(a)] &= ~bitB;
        layerMasks_[static_cast<std::size_t>(b)] &= ~bitA;
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (layerMasks_[static_cast<std::size_t>(a)] & (1u << b)) != 0;
}

// Queries ----------------------------------------------------------------------------------------

void PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                                 std::uint32_t layerMask) const {
    out.clear();
    const Collider::Shape ball{center, center, radius};
    for (const Entry& entry : entries_) {
        if (entry.collider == nullptr || !TakesPart(*entry.collider)) continue;
        const int layer = entry.collider->gameObject().layer();
        if (layer < 0 || layer >= kLayerCount || (layerMask & (1u << layer)) == 0) continue;
        if (Touching(ball, entry.collider->worldShape())) out.push_back(entry.collider);
    }
}

// Registration -----------------------------------------------------------------------------------

bool PhysicsWorld::IsLive(const Collider& collider) {
    return collider.enabled() && collider.gameObject().activeInHierarchy();
}

bool PhysicsWorld::TakesPart(const Collider& collider) {
    return IsLive(collider) && !collider.gameObject().destroyPending();
}

bool PhysicsWorld::MovedByBody(const Entry& entry) {
    return entry.body != nullptr && !entry.body->isKinematic && entry.body->isActiveAndEnabled();
}

bool PhysicsWorld::CanPair(const Collider& a, const Collider& b) const {
    if (!TakesPart(a) || !TakesPart(b) || &a.gameObject() == &b.gameObject()) return false;
    if (!LayersCollide(a.gameObject().layer(), b.gameObject().layer())) return false;
    // Each entry keeps the first body of its object, the one FindBody would find.
    const Rigidbody* bodyA = entries_[a.physicsEntry_].body;
    const Rigidbody* bodyB = entries_[b.physicsEntry_].body;
    return (bodyA != nullptr && bodyA->isActiveAndEnabled()) || (bodyB != nullptr && bodyB->isActiveAndEnabled());
}

Rigidbody* PhysicsWorld::FindBody(const GameObject& object) const {
    for (Rigidbody* body : bodies_) {
        if (body != nullptr && &body->gameObject() == &object) return body;
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    Entry entry;
    collider.physicsEntry_ = static_cast<std::uint32_t>(entries_.size());
    entry.collider = &collider;
    entry.object = &collider.gameObject();
    entry.body = FindBody(collider.gameObject());
    entries_.push_back(entry);
    if (awake_.size() * 64 < entries_.size()) awake_.push_back(0);
    SetAwake(entries_.size() - 1, collider.gameObject().activeInHierarchy());
    // A collider made by a contact handler waits for the step's end: the step walks its hits.
    if (!stepping_) ReserveTouches();
}

void PhysicsWorld::ReserveTouches() {
    const std::size_t touches = kTouchesPerCollider * entries_.size();
    if (hits_.capacity() < touches) hits_.reserve(std::max(touches, 2 * hits_.capacity()));
    if (pairs_.capacity() < touches) pairs_.reserve(std::max(touches, 2 * pairs_.capacity()));
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ForgetPairsOf(collider);
    const std::size_t i = collider.physicsEntry_;
    if (i >= entries_.size() || entries_[i].collider != &collider) return;
    if (stepping_) {
        // Hits of this step point at entries by index: keep the slot until the step ends.
        entries_[i].collider = nullptr;
        removedDuringStep_ = true;
        return;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    EntriesMoved(i);
}

void PhysicsWorld::EntriesMoved(std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].collider != nullptr) entries_[i].collider->physicsEntry_ = static_cast<std::uint32_t>(i);
    }
    reselectAll_ = true;
}

void PhysicsWorld::RestartCollider(Collider& collider) {
    ForgetPairsOf(collider);
    const std::size_t i = collider.physicsEntry_;
    if (i >= entries_.size() || entries_[i].collider != &collider) return;
    entries_[i].hasPrevious = false;
    if (stepping_) NoteWoken(static_cast<std::uint32_t>(i));
}

void PhysicsWorld::ActivationChanged(Collider& collider, bool active) {
    const std::uint32_t i = collider.physicsEntry_;
    // A collider detached while its object is torn down has no entry any more.
    if (i >= entries_.size() || entries_[i].collider != &collider) return;
    SetAwake(i, active);
    if (active) {
        if (stepping_) NoteWoken(i);
    } else if (slept_.size() < slept_.capacity()) {
        slept_.push_back(i);
    } else {
        reselectAll_ = true;
    }
}

void PhysicsWorld::NoteWoken(std::uint32_t index) {
    if (woken_.size() < woken_.capacity()) {
        woken_.push_back(index);
    } else {
        wokenOverflow_ = true;
    }
}

void PhysicsWorld::SetAwake(std::size_t index, bool awake) {
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if (awake) {
        awake_[index / 64] |= bit;
    } else {
        awake_[index / 64] &= ~bit;
    }
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    bodies_.push_back(&body);
    for (Entry& entry : entries_) {
        if (entry.collider != nullptr && entry.body == nullptr && &entry.collider->gameObject() == &body.gameObject()) {
            entry.body = &body;
        }
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (bodies_[i] != &body) continue;
        if (stepping_) {
            bodies_[i] = nullptr;
            removedDuringStep_ = true;
        } else {
            bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
    }
    for (Entry& entry : entries_) {
        if (entry.body == &body) entry.body = entry.collider != nullptr ? FindBody(entry.collider->gameObject()) : nullptr;
    }
}

void PhysicsWorld::ForgetPairsOf(const Collider& collider) {
    for (std::size_t i = pairs_.size(); i-- > 0;) {
        if (pairs_[i].first == &collider || pairs_[i].second == &collider) {
            pairs_[i] = pairs_.back();
            pairs_.pop_back();
        }
    }
}

bool PhysicsWorld::IsRemembered(const Collider& a, const Collider& b) const {
    for (const Pair& pair : pairs_) {
        if ((pair.first == &a && pair.second == &b) || (pair.first == &b && pair.second == &a)) return true;
    }
    return false;
}

// The step ---------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    stepping_ = true;

    SelectEntries();
    for (Rigidbody* body : bodies_) {
        if (body == nullptr || body->isKinematic || !body->isActiveAndEnabled()) continue;
        Transform& transform = body->transform();
        transform.SetPosition(transform.position() + body->velocity * dt);
    }

    PrepareEntries();
    FindHits();
    ReportHits();
    ForgetSeparatedPairs();
    RememberPositions();

    stepping_ = false;
    Compact();
    ReserveTouches();
}

void PhysicsWorld::SelectEntries() {
    live_.clear();
    woken_.clear();
    wokenOverflow_ = false;
    selectedCount_ = entries_.size();
    if (reselectAll_) {
        reselectAll_ = false;
        slept_.clear();
        awake_.assign((entries_.size() + 63) / 64, 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.collider != nullptr && entry.object->activeInHierarchy()) SetAwake(i, true);
            SelectEntry(static_cast<std::uint32_t>(i));
        }
        return;
    }
    // Switched off since the last step and still off: out of play, as every other entry whose
    // object is off has been since the step after it went off.
    for (const std::uint32_t i : slept_) {
        if (i < entries_.size() && !IsAwake(i)) entries_[i].hasPrevious = false;
    }
    slept_.clear();
    for (std::size_t word = 0; word < awake_.size(); ++word) {
        for (std::uint64_t bits = awake_[word]; bits != 0; bits &= bits - 1) {
            SelectEntry(static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
    }
}

void PhysicsWorld::SelectEntry(std::uint32_t index) {
    Entry& entry = entries_[index];
    // The object first: most entries out of play are pooled objects switched off, and their
    // colliders need not be read at all.
    if (entry.collider == nullptr || !entry.object->activeInHierarchy() || !TakesPart(*entry.collider)) {
        // What RememberPositions would find for it, unless a contact handler changes it.
        entry.hasPrevious = false;
        return;
    }
    live_.push_back(index);
    // Where its sweep starts. A body sweeps the way its velocity carries it in this step, so a
    // pooled projectile fired again from the muzzle never sweeps from where it was pooled.
    // Other colliders sweep from where the last step left them (the game moved them since), or
    // stand still when they were not in the last step.
    if (!entry.hasPrevious || MovedByBody(entry)) {
        entry.previous = Middle(entry.collider->worldShape());
        entry.hasPrevious = true;
    }
}

void PhysicsWorld::PrepareEntries() {
    std::uint32_t movers = 0;  // the layers some mover touches
    for (const std::uint32_t i : live_) {
        Entry& entry = entries_[i];
        entry.moving = entry.body != nullptr && entry.body->isActiveAndEnabled();
        entry.layer = entry.collider->gameObject().layer();
        entry.shape = entry.collider->worldShape();
        const glm::vec3 centre = Middle(entry.shape);
        entry.motion = centre - entry.previous;
        entry.boundCenter = centre - 0.5f * entry.motion;
        // A ball has no length and a collider at rest no motion: no square root for either.
        const float length = IsPoint(entry.shape) ? 0.0f : glm::length(entry.shape.b - entry.shape.a);
        const float travel = entry.motion == glm::vec3(0.0f) ? 0.0f : glm::length(entry.motion);
        entry.boundRadius = 0.5f * length + entry.shape.radius + 0.5f * travel;
        if (entry.moving && OnLayer(entry)) movers |= layerMasks_[static_cast<std::size_t>(entry.layer)];
    }
    grid_.Clear();
    for (const std::uint32_t i : live_) {
        const Entry& entry = entries_[i];
        if (OnLayer(entry) && (movers & (1u << entry.layer)) != 0) grid_.Add(i, entry.boundCenter, entry.boundRadius);
    }
}

bool PhysicsWorld::OnLayer(const Entry& entry) { return entry.layer >= 0 && entry.layer < kLayerCount; }

void PhysicsWorld::FindHits() {
    hits_.clear();
    pairTests_ = 0;
    for (const std::uint32_t i : live_) {
        const Entry& mover = entries_[i];
        if (!mover.moving || !OnLayer(mover)) continue;
        const std::uint32_t touches = layerMasks_[static_cast<std::size_t>(mover.layer)];
        grid_.Query(mover.boundCenter, mover.boundRadius + kContactSlop, [&](std::uint32_t j) {
            const Entry& other = entries_[j];
            // Two bodies pair once, from the first of them.
            if (j == i || (other.moving && j < i)) return;
            if (mover.object == other.object || (touches & (1u << other.layer)) == 0) return;
            ++pairTests_;
            const float reach = mover.boundRadius + other.boundRadius + kContactSlop;
            const glm::vec3 gap = mover.boundCenter - other.boundCenter;
            if (glm::dot(gap, gap) > reach * reach) return;
            const float time = SweepTime(mover.shape, mover.motion - other.motion, other.shape);
            if (time < 0.0f) return;
            hits_.push_back(Hit{std::min(i, j), std::max(i, j), time});
        });
    }
    // Nearest first: a bullet that sweeps through two zombies in one step meets the front one
    // first, and a handler that destroys it keeps it from the one behind.
    std::sort(hits_.begin(), hits_.end(), [](const Hit& x, const Hit& y) {
        if (x.time != y.time) return x.time < y.time;
        if (x.first != y.first) return x.first < y.first;
        return x.second < y.second;
    });
}

void PhysicsWorld::ReportHits() {
    reportedDuringStep_ = false;
    // Handlers may add colliders (entries_ grows) but never run another step, so hits_ holds.
    for (const Hit& hit : hits_) {
        Collider* a = entries_[hit.first].collider;
        Collider* b = entries_[hit.second].collider;
        if (a == nullptr || b == nullptr || !TakesPart(*a) || !TakesPart(*b)) continue;
        if (IsRemembered(*a, *b)) continue;
        pairs_.push_back(Pair{a, b});
        Report(hit);
    }
}

void PhysicsWorld::Report(const Hit& hit) {
    reportedDuringStep_ = true;
    // Copy out before any handler runs: a new collider may move the entries.
    const Entry& first = entries_[hit.first];
    const Entry& second = entries_[hit.second];
    const Entry& mover = glm::dot(second.motion, second.motion) > glm::dot(first.motion, first.motion) ? second : first;
    const glm::vec3 point = Middle(mover.shape) - (1.0f - hit.time) * mover.motion;
    Collider& a = *first.collider;
    Collider& b = *second.collider;
    const bool trigger = a.isTrigger || b.isTrigger;

    auto tell = [&](Collider& self, Collider& other) {
        GameObject& object = self.gameObject();
        // Handlers may add components: the ones added now hear of the next touch.
        const std::size_t count = object.components().size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!IsLive(self) || !IsLive(other)) return;
            auto* behaviour = AsBehaviour(object.components()[i].get());
            if (behaviour == nullptr || !behaviour->awoken() || !behaviour->isActiveAndEnabled()) continue;
            Contact contact;
            contact.self = &self;
            contact.other = &other;
            contact.otherObject = &other.gameObject();
            contact.trigger = trigger;
            contact.point = point;
            behaviour->OnContact(contact);
        }
    };
    tell(a, b);
    tell(b, a);
}

void PhysicsWorld::ForgetSeparatedPairs() {
    // Even a pair that passed through each other in this step is forgotten once apart: the
    // next sweep starts beyond, so only coming back reports again (a chain bullet turned
    // straight back at the zombie it just crossed hits it again).
    for (std::size_t i = pairs_.size(); i-- > 0;) {
        const Pair& pair = pairs_[i];
        if (!CanPair(*pair.first, *pair.second) || !Touching(pair.first->worldShape(), pair.second->worldShape())) {
            pairs_[i] = pairs_.back();
            pairs_.pop_back();
        }
    }
}

void PhysicsWorld::RememberPositions() {
    if (!reportedDuringStep_) {
        // No handler ran since the entries were prepared, so nothing moved or left: the live
        // entries end the step with the shapes they were prepared with, the rest take no part.
        for (const std::uint32_t i : live_) {
            Entry& entry = entries_[i];
            entry.hasPrevious = true;
            entry.previous = Middle(entry.shape);
        }
        return;
    }
    // A handler ran: the entries that can have changed are the ones taking part at the start
    // of the step (moved, switched off or destroyed since), the ones a handler switched on and
    // the ones it made. The others stay out of play, as they were selected.
    if (wokenOverflow_) {
        for (Entry& entry : entries_) RememberEntry(entry);
        return;
    }
    for (const std::uint32_t i : live_) RememberEntry(entries_[i]);
    for (const std::uint32_t i : woken_) RememberEntry(entries_[i]);
    for (std::size_t i = selectedCount_; i < entries_.size(); ++i) RememberEntry(entries_[i]);
}

void PhysicsWorld::RememberEntry(Entry& entry) {
    entry.hasPrevious = entry.collider != nullptr && TakesPart(*entry.collider);
    if (entry.hasPrevious) entry.previous = Middle(entry.collider->worldShape());
}

void PhysicsWorld::Compact() {
    if (!removedDuringStep_) return;
    removedDuringStep_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.collider == nullptr; }),
                   entries_.end());
    EntriesMoved(0);
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), nullptr), bodies_.end());
}

}  // namespace engine
