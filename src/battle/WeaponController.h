#pragma once
// The gun of one shooter (the player character, an adjutant or the turret). Firing creates a
// projectile of the equipped bullet kind at the muzzle, marks it with the shooter and the
// critical roll, plays the next firing voice and, for the player's shots, shakes the camera.
// What a hit does is the enemy's contact rule; the weapon only holds the damage and the
// bullet's flags that the rule reads at the moment of contact. When it wakes it has the scene
// make a few shots of its bullet (and their muzzle flashes) up front, so its shots take waiting
// clones instead of making new ones mid-battle.

#include <cstdint>
#include <string>
#include <vector>

#include "battle/Users.h"
#include "engine/Behaviour.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine
class ProjectileMover;

class WeaponController : public engine::Cloneable<WeaponController, engine::Behaviour> {
public:
    // Camera shake of one player shot: world units on x and y, seconds.
    static constexpr float kShakeAmount = 0.05f;
    static constexpr float kShakeSeconds = 0.1f;
    // Shots of its equipped bullet each weapon has made when it wakes, and muzzle flashes, which
    // live a fifth of a second. Three shots a shooter is about what a battle of the four has in
    // flight at its busiest (a bullet lives 3 seconds, most end on a zombie much sooner); more
    // would only lengthen the lists every frame walks, waiting clones included.
    static constexpr int kShotsReady = 3;
    static constexpr int kFlashesReady = 2;

    Users user = Users::플레이어;
    double damage = 0.0;
    std::int32_t audioCount = 0;
    std::vector<engine::AudioSource*> audioSources;
    std::vector<std::string> audioClips;
    bool penetration = false;
    bool chain = false;
    std::int32_t effectNumber = 0;
    engine::GameObject* FirePoint = nullptr;
    std::vector<ProjectileMover*> BulletTemplates;  // templates: never active themselves
    // Shots made ready when it wakes; a gun firing to its own rhythm may want more.
    int shotsReady = kShotsReady;

    void RemapReferences(const engine::CloneMap& map) override;

    // Makes `shotsReady` shots and kFlashesReady flashes ready.
    void Awake() override;

    // Fires when the owner has a target.
    void Shooting();
    // Fires unconditionally.
    void Shoot();
    void PenetrationTest();
    void ChainTest();
    void Test();

private:
    // The template of the equipped bullet kind, or none.
    ProjectileMover* EquippedBullet() const;
    // Has `count` clones of the template wait in the scene's pool, made under the template's own
    // parent, where they are never woken; a template not kept under an inactive parent gets none.
    void MakeReady(const engine::GameObject& original, int count);
};
