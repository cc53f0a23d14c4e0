/*
 * Runs colour fades and position shakes from one list that Step moves on by the frame time.
 * Starting a tween ends the running one of its kind on the same target, so two never write the
 * same value. Ending only marks an entry dead; Step drops dead entries after its loop, which keeps
 * indices valid while completions start or kill tweens. Tweens hold plain pointers to their
 * targets, so Forget has to be called before an object goes away.
 */
#include "engine/Tween.h"

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Transform.h"

namespace engine {

namespace {
constexpr std::size_t kReservedTweens = 64;      // tweens running at once before the list grows
constexpr std::uint64_t kShakeSeed = 0x5ea4e5u;   // the shakes' jolts are the same every run
// Seconds. Frame times are summed in floating point; this lets a fade of exactly n frames end
// on the n-th instead of one frame late.
constexpr double kCompletionTolerance = 1e-6;
}  // namespace

TweenSystem::TweenSystem() : random_(kShakeSeed) { tweens_.reserve(kReservedTweens); }

// When the counter wraps round to kNoTween it moves on to 1, so no running tween gets the id that
// means none.
TweenId TweenSystem::NextId() {
    const TweenId id = nextId_++;
    if (nextId_ == kNoTween) nextId_ = 1;
    return id;
}

TweenId TweenSystem::ColorFade(Graphic& graphic, glm::vec4 to, float seconds, std::function<void()> onComplete) {
    if (graphic.gameObject().destroyPending()) return kNoTween;
    for (Tween& tween : tweens_) {
        // The replaced fade stops at the colour it had reached, where the new one starts, and its
        // completion is not called.
        if (tween.alive && tween.graphic == &graphic) End(tween, false);
    }
    Tween& tween = tweens_.emplace_back();
    tween.id = NextId();
    tween.kind = Kind::ColorFade;
    tween.graphic = &graphic;
    tween.fromColor = graphic.color();
    tween.toColor = to;
    // Zero seconds is allowed here: the next Step finds the fade done and sets the final colour
    // without dividing by the duration.
    tween.duration = seconds;
    tween.onComplete = std::move(onComplete);
    return tween.id;
}

TweenId TweenSystem::ShakePosition(Transform& transform, glm::vec3 strength, float seconds) {
    GameObject& object = transform.gameObject();
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(seconds > 0.0f) || object.destroyPending()) return kNoTween;
    glm::vec3 rest = transform.localPosition();
    for (Tween& tween : tweens_) {
        if (tween.alive && tween.transform == &transform) {
            // The transform may be off its place in mid-shake. Taking over the old tween's rest
            // position keeps repeated shakes from drifting away from it.
            rest = tween.restPosition;
            End(tween, false);
        }
    }
    Tween& tween = tweens_.emplace_back();
    tween.id = NextId();
    tween.kind = Kind::Shake;
    tween.transform = &transform;
    tween.restPosition = rest;
    tween.strength = strength;
    tween.duration = seconds;
    return tween.id;
}

// With restore, a shake's transform goes back to its rest position; a fade keeps its present
// colour either way. Clearing the completion also frees whatever it captured.
void TweenSystem::End(Tween& tween, bool restore) {
    if (restore && tween.kind == Kind::Shake) tween.transform->SetLocalPosition(tween.restPosition);
    tween.alive = false;
    tween.onComplete = nullptr;
}

void TweenSystem::Kill(TweenId id) {
    for (Tween& tween : tweens_) {
        if (tween.alive && tween.id == id) End(tween, true);
    }
}

void TweenSystem::Kill(const Graphic& graphic) {
    for (Tween& tween : tweens_) {
        if (tween.alive && tween.graphic == &graphic) End(tween, false);
    }
}

void TweenSystem::Kill(const Transform& transform) {
    for (Tween& tween : tweens_) {
        if (tween.alive && tween.transform == &transform) End(tween, true);
    }
}

void TweenSystem::Forget(const GameObject& object) {
    for (Tween& tween : tweens_) {
        if (!tween.alive) continue;
        // The kind tells which target pointer was set when the tween started, so it is checked
        // before either is followed.
        const bool onObject = tween.kind == Kind::ColorFade ? &tween.graphic->gameObject() == &object
                                                            : tween.transform == &object.transform();
        if (onObject) End(tween, false);
    }
}

bool TweenSystem::IsActive(TweenId id) const {
    if (id == kNoTween) return false;
    for (const Tween& tween : tweens_) {
        if (tween.alive && tween.id == id) return true;
    }
    return false;
}

int TweenSystem::activeCount() const {
    int count = 0;
    for (const Tween& tween : tweens_) count += tween.alive ? 1 : 0;
    return count;
}

void TweenSystem::StepShake(Tween& tween, float dt, bool done) {
    if (done) {
        tween.transform->SetLocalPosition(tween.restPosition);
        return;
    }
    if (dt <= 0.0f) return;  // held: no new jolt while time stands still
    // The jolt shrinks linearly to nothing. A quarter of the way through, fade is 0.75, so a
    // strength of 8 moves that axis by at most 6 from rest.
    const float fade = 1.0f - static_cast<float>(tween.elapsed / static_cast<double>(tween.duration));
    const glm::vec3 jolt(random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f));
    tween.transform->SetLocalPosition(tween.restPosition + jolt * tween.strength * fade);
}

void TweenSystem::Step(float dt) {
    // Completions may start tweens, which land past `count` and may move the list: index it
    // anew after every call out.
    const std::size_t count = tweens_.size();
    // Tweens started by a completion are first advanced at the next Step, and those it killed
    // further on are skipped by the alive check.
    for (std::size_t i = 0; i < count; ++i) {
        Tween& tween = tweens_[i];
        if (!tween.alive) continue;
        const GameObject& target =
            tween.kind == Kind::ColorFade ? tween.graphic->gameObject() : tween.transform->gameObject();
        if (target.destroyPending()) {
            End(tween, false);
            continue;
        }
        tween.elapsed += static_cast<double>(dt);
        const bool done = tween.elapsed + kCompletionTolerance >= static_cast<double>(tween.duration);
        if (tween.kind == Kind::Shake) {
            StepShake(tween, dt, done);
        } else if (done) {
            tween.graphic->SetColor(tween.toColor);
        } else {
            const float t = static_cast<float>(tween.elapsed / static_cast<double>(tween.duration));
            tween.graphic->SetColor(tween.fromColor + (tween.toColor - tween.fromColor) * t);
        }
        if (!done) continue;
        // Moved out because End clears it, and because the call may reallocate the list and leave
        // the reference dangling. The tween is ended first, so the completion already sees it as
        // inactive.
        std::function<void()> onComplete = std::move(tween.onComplete);
        End(tween, false);
        if (onComplete) onComplete();
    }
    std::erase_if(tweens_, [](const Tween& tween) { return !tween.alive; });
}

}  // namespace engine
