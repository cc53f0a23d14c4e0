/*
 * Creation takes the body, spawns the flash and schedules the bullet's own end; from then on each
 * physics step rewrites the velocity from the current facing. DirectionChange therefore only turns
 * the transform, and the next FixedUpdate bends the flight.
 */
#include "battle/ProjectileMover.h"

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/ParticleSystem.h"
#include "engine/Rigidbody.h"
#include "engine/Scene.h"

namespace {

// How long the flash lives: its own effect's duration, else its first child's.
float FlashSeconds(const engine::GameObject& flash) {
    if (const auto* effect = flash.GetComponent<engine::ParticleSystem>()) return effect->duration;
    const engine::Transform& root = flash.transform();
    if (root.childCount() > 0) {
        if (const auto* effect = root.GetChild(0)->gameObject().GetComponent<engine::ParticleSystem>()) {
            return effect->duration;
        }
    }
    return ProjectileMover::kFlashFallbackSeconds;
}

}  // namespace

void ProjectileMover::RemapReferences(const engine::CloneMap& map) {
    flash = map.Map(flash);
    rb = map.Map(rb);
}

void ProjectileMover::Awake() {
    // With stay set, no body is looked up here and FixedUpdate writes no velocity.
    if (!stay) rb = gameObject().GetComponent<engine::Rigidbody>();
    if (flash != nullptr) {
        engine::GameObject& effect =
            scene().Instantiate(*flash, transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        effect.transform().SetRotation(engine::LookRotation(transform().forward()));
        effect.SetActive(true);
        scene().Destroy(effect, FlashSeconds(effect));
    }
    // Whatever it hits or misses, a bullet is gone after its lifetime.
    scene().Destroy(gameObject(), kLifetime);
}

void ProjectileMover::FixedUpdate() {
    if (speed != 0.0f && !stay && rb != nullptr) rb->velocity = transform().forward() * speed;
}

void ProjectileMover::DirectionChange(glm::vec3 point) {
    // Calls one and two turn the bullet; the third brings hitCount to 3 and destroys it without
    // turning, so the last contact needs no usable point.
    ++hitCount;
    if (hitCount >= kChainHits) {
        scene().Destroy(gameObject());
        return;
    }
    transform().LookAt(point);
}
