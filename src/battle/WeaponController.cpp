/*
 * Turns a request to fire into a live projectile. Shooting asks OwnerTarget whether the owner aims
 * at an enemy and hands over to Shoot, which clones the equipped template at the muzzle, marks it,
 * plays a voice and may shake the camera. Awake uses the same template lookup to stock the scene
 * with clones, so the stock fits the bullet kind equipped at that moment.
 */
#include "battle/WeaponController.h"

#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoldierController.h"
#include "battle/TurretController.h"
#include "battle/VoiceRotation.h"
#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "ui/GameSystem.h"

namespace {

// A critical roll draws 0 … 100 inclusive.
constexpr int kRollTop = 101;

// The enemy the weapon's owner aims at, or none (an empty ally slot aims at nothing).
EnemyController* OwnerTarget(Users user) {
    PlayerController& player = PlayerController::instance();
    switch (user) {
        case Users::플레이어:
            return player.target;
        case Users::부관:
            return player.soldier != nullptr ? player.soldier->target : nullptr;
        case Users::부관2:
            return player.soldier_2 != nullptr ? player.soldier_2->target : nullptr;
        // The turret lands here, as would a value outside the enum.
        default:
            return player.turret != nullptr ? player.turret->target : nullptr;
    }
}

}  // namespace

// Passes the copied pointers through the clone map, so that the copy uses the voices, muzzle and
// templates the map gives for them.
void WeaponController::RemapReferences(const engine::CloneMap& map) {
    for (engine::AudioSource*& source : audioSources) source = map.Map(source);
    FirePoint = map.Map(FirePoint);
    for (ProjectileMover*& bullet : BulletTemplates) bullet = map.Map(bullet);
}

void WeaponController::Awake() {
    const ProjectileMover* bullet = EquippedBullet();
    if (bullet == nullptr) return;
    MakeReady(bullet->gameObject(), shotsReady);
    if (bullet->flash != nullptr) MakeReady(*bullet->flash, kFlashesReady);
}

ProjectileMover* WeaponController::EquippedBullet() const {
    // An index outside the list and an empty slot both come out as null, which Awake and Shoot
    // each check.
    if (effectNumber < 0 || static_cast<std::size_t>(effectNumber) >= BulletTemplates.size()) return nullptr;
    return BulletTemplates[static_cast<std::size_t>(effectNumber)];
}

void WeaponController::MakeReady(const engine::GameObject& original, int count) {
    engine::Transform* shelf = original.transform().parent();
    // An inactive parent keeps the clones asleep until Destroy; without one nothing is stocked,
    // and Shoot still creates its shots on demand.
    if (shelf == nullptr || shelf->gameObject().activeInHierarchy()) return;
    engine::Scene& field = scene();
    for (int i = 0; i < count; ++i) {
        engine::GameObject& clone = field.Instantiate(original, original.transform().position(),
                                                      original.transform().rotation(), &shelf->gameObject());
        // Destroyed at the frame's end, it joins the clones that wait for the template.
        field.Destroy(clone);
    }
}

void WeaponController::Shooting() {
    if (OwnerTarget(user) != nullptr) Shoot();
}

void WeaponController::Shoot() {
    const ProjectileMover* bullet = EquippedBullet();
    if (bullet == nullptr) {
        engine::Log::Error("a weapon has no bullet template for its equipped bullet kind; it does not fire");
        return;
    }
    const engine::Transform& muzzle = FirePoint->transform();
    engine::GameObject& shot = scene().Instantiate(bullet->gameObject(), muzzle.position(), muzzle.rotation());
    // Templates are never active themselves, so the shot is switched on here.
    shot.SetActive(true);
    ProjectileMover& projectile = *shot.GetComponent<ProjectileMover>();
    projectile.user = user;

    // Every shooter rolls; only the player's criticals count when the bullet lands.
    const int draw = engine::Runtime::Get().random().Range(0, kRollTop);
    // The comparison includes equality: a critical of 25 passes on draws 0 to 25, which is 26 of
    // the 101 values.
    if (PlayerController::instance().critical >= static_cast<float>(draw)) projectile.critical = true;

    // A weapon without voices fires silently, and a silent shot never shakes the camera.
    if (audioSources.empty()) return;
    VoiceRotation::PlayNext(audioSources, audioClips, audioCount);

    if (user != Users::플레이어) return;
    engine::Camera* camera = GameSystem::instance().mainCam;
    if (camera == nullptr || !camera->isActiveAndEnabled()) return;
    // A stored value other than 0 turns the shake off; with nothing stored, the default 0 leaves
    // it on.
    if (GameStores::settings().GetInt(SettingKey::ScreenMoveSetting, 0) != 0) return;
    scene().tweens().ShakePosition(camera->transform(), glm::vec3(kShakeAmount, kShakeAmount, 0.0f), kShakeSeconds);
}

// This and the next two methods write both flags each time, so none of them leaves penetration and
// chain on together.
void WeaponController::PenetrationTest() {
    penetration = true;
    chain = false;
}

void WeaponController::ChainTest() {
    chain = true;
    penetration = false;
}

void WeaponController::Test() {
    penetration = false;
    chain = false;
}
