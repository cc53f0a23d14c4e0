/*
 * Builds the whole model table once, in the constructor, and then only looks it up. A model's
 * index is its place in the vector, so it stays valid for the library's life. The missing-model
 * box sits last, and its index doubles as the end of the range that Find searches.
 */
#include "platform/MeshLibrary.h"

#include "platform/CharacterMeshes.h"
#include "platform/PropMeshes.h"

namespace platform {

namespace {

// Soldiers keep their gun up: the legs stride, the arms barely move.
constexpr PoseScale kSoldierPose{0.65f, 0.10f, 0.09f, 0.0f, 0.0f, -1.45f, 0.03f, 0.05f};
// Zombies shamble: a shorter stride, loose arms, and a lunge of body and arms at the bite.
constexpr PoseScale kZombiePose{0.45f, 0.28f, 0.0f, 0.40f, -0.55f, -1.40f, 0.04f, 0.04f};
// At 2.5 radians per second a full turn takes about 2.5 seconds.
constexpr Hover kMarkerHover{2.5f, 0.08f};

// Shading, shadow and hover keep their defaults, so a character is lit, casts a shadow and does
// not hover.
WorldModel Character(const char* key, CharacterKind kind, const PoseScale& pose) {
    WorldModel model;
    model.key = key;
    model.mesh = CharacterMeshes::Build(kind);
    model.pose = pose;
    return model;
}

// The pose is left at zero, so pose values move nothing on a prop.
WorldModel Prop(const char* key, PropKind kind, ModelShading shading = ModelShading::Lit, Hover hover = {}) {
    WorldModel model;
    model.key = key;
    model.mesh = PropMeshes::Build(kind);
    model.shading = shading;
    // Light sources and the ground cast no shadow; the ground only receives them.
    model.castsShadow = shading == ModelShading::Lit;
    model.hover = hover;
    return model;
}

}  // namespace

// Meshes are all built here, up front. A new model must be added before missing_ is set, or Find
// will not reach it.
MeshLibrary::MeshLibrary() {
    models_.push_back(Character("player", CharacterKind::Player, kSoldierPose));
    models_.push_back(Character("soldier_rifleman", CharacterKind::Rifleman, kSoldierPose));
    models_.push_back(Character("soldier_medic", CharacterKind::Medic, kSoldierPose));
    models_.push_back(Character("soldier_sniper", CharacterKind::Sniper, kSoldierPose));
    models_.push_back(Character("zombie_worker", CharacterKind::ZombieWorker, kZombiePose));
    models_.push_back(Character("zombie_soldier", CharacterKind::ZombieSoldier, kZombiePose));
    models_.push_back(Character("zombie_patient", CharacterKind::ZombiePatient, kZombiePose));
    models_.push_back(Prop("ground", PropKind::Ground, ModelShading::Ground));
    models_.push_back(Prop("base_bunker", PropKind::Bunker));
    models_.push_back(Prop("base_wall", PropKind::Wall));
    models_.push_back(Prop("sandbag", PropKind::Sandbags));
    models_.push_back(Prop("fence", PropKind::Fence));
    models_.push_back(Prop("crate", PropKind::Crate));
    models_.push_back(Prop("barrel", PropKind::Barrel));
    models_.push_back(Prop("rock", PropKind::Rock));
    models_.push_back(Prop("dead_tree", PropKind::DeadTree));
    models_.push_back(Prop("turret_base", PropKind::TurretBase));
    models_.push_back(Prop("turret_head", PropKind::TurretHead));
    models_.push_back(Prop("coin", PropKind::Coin));
    models_.push_back(Prop("bullet_light", PropKind::BulletLight, ModelShading::Unlit));
    models_.push_back(Prop("bullet_rifle", PropKind::BulletRifle, ModelShading::Unlit));
    models_.push_back(Prop("bullet_heavy", PropKind::BulletHeavy, ModelShading::Unlit));
    models_.push_back(Prop("flash_small", PropKind::FlashSmall, ModelShading::Glow));
    models_.push_back(Prop("flash_rifle", PropKind::FlashRifle, ModelShading::Glow));
    models_.push_back(Prop("flash_heavy", PropKind::FlashHeavy, ModelShading::Glow));
    models_.push_back(Prop("target_marker", PropKind::TargetMarker, ModelShading::Unlit, kMarkerHover));
    // Taken before the box is added, so it is both the count of the keyed models and the index the
    // box is about to get.
    missing_ = static_cast<int>(models_.size());
    models_.push_back(Prop("", PropKind::Missing));
}

// A linear search for an exact, case-sensitive match; the first one wins. The missing-model box is
// outside the loop, so no key can return it, and a caller that gets -1 has to choose
// missingModel() itself.
int MeshLibrary::Find(std::string_view key) const {
    for (int i = 0; i < missing_; ++i) {
        if (models_[static_cast<std::size_t>(i)].key == key) return i;
    }
    return -1;
}

}  // namespace platform
