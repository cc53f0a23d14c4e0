#pragma once
// One bullet in flight: it flies straight along its facing at a constant speed, lives at most
// 3 seconds, and carries the hit record (shooter, critical roll, chain redirections, whether
// its single hit is spent) into the enemy's contact rule. A chain bullet turns toward a new
// enemy after each hit and ends on its third turn.

#include <cstdint>

#include <glm/vec3.hpp>

#include "battle/Users.h"
#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class ProjectileMover : public engine::Cloneable<ProjectileMover, engine::Behaviour> {
public:
    // Seconds a projectile lives at most.
    static constexpr float kLifetime = 3.0f;
    // Contacts of a chain bullet: the last one ends it.
    static constexpr std::int32_t kChainHits = 3;
    // Seconds a muzzle flash stays when neither it nor its first child carries an effect timing.
    static constexpr float kFlashFallbackSeconds = 1.0f;

    Users user = Users::플레이어;
    bool critical = false;
    std::int32_t hitCount = 0;
    float speed = 15.0f;
    float hitOffset = 0.0f;
    bool UseFirePointRotation = false;
    bool hit = false;
    bool stay = false;
    engine::GameObject* flash = nullptr;  // muzzle-flash template, or none
    engine::Rigidbody* rb = nullptr;

    void RemapReferences(const engine::CloneMap& map) override;

    // Creation: takes the body, creates the flash, schedules the end of its life.
    void Awake() override;
    void FixedUpdate() override;

    // One chain redirection toward `point`; the third ends the projectile.
    void DirectionChange(glm::vec3 point);
};
