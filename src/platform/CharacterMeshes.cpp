/*
 * Assembles each figure from tinted boxes and a few prisms, in model units with the soles at y 0,
 * the front toward +z and the left side at negative x. Build picks a look and passes one
 * MeshBuilder through Soldier or Zombie, which add the figure limb by limb. SetLimb is the state
 * they share: it names the limb and joint for the shapes that follow, so it must come before them
 * and again at each change of limb. Soldiers are built upright; zombies have their upper body and
 * its joints bent forward by one matrix.
 */
#include "platform/CharacterMeshes.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/MeshBuilder.h"

namespace platform {

namespace {

using glm::vec3;

// Taken from the header's constant so that the joint in the mesh and the published pivot cannot
// drift apart.
constexpr float kHip = CharacterMeshes::kHipHeight;
constexpr float kShoulderHeight = 1.40f;  // model units above the feet
constexpr float kShoulderX = 0.30f;       // half the shoulder width
constexpr float kLegX = 0.12f;            // half the stance
constexpr float kNeckHeight = 1.46f;
// Radians the zombies' upper body is bent forward at rest.
constexpr float kZombieHunch = 0.38f;
constexpr int kLimbSides = 6;  // sides of round limbs

// Dusk palette.
constexpr vec3 kSkin{0.80f, 0.62f, 0.48f};
constexpr vec3 kZombieSkin{0.55f, 0.66f, 0.47f};
constexpr vec3 kZombieEye{0.95f, 0.85f, 0.25f};
constexpr vec3 kBoot{0.16f, 0.13f, 0.11f};
constexpr vec3 kGunMetal{0.14f, 0.15f, 0.16f};
constexpr vec3 kGunWood{0.40f, 0.26f, 0.15f};
constexpr vec3 kBelt{0.22f, 0.18f, 0.12f};
constexpr vec3 kWhite{0.92f, 0.92f, 0.90f};
constexpr vec3 kCrossRed{0.85f, 0.12f, 0.12f};
constexpr vec3 kPlayerBlue{0.20f, 0.45f, 0.95f};

enum class Headgear { Helmet, Cap, Hood };
enum class Gun { Rifle, Smg, LongRifle };

// Build fills this by position, so the order of the members matters. Swapping two neighbours of
// the same type still compiles and shows only as wrong colours or marks. headgear is the hat's
// colour, hat its shape.
struct SoldierLook {
    vec3 uniform;
    vec3 trousers;
    vec3 headgear;
    Headgear hat = Headgear::Helmet;
    Gun gun = Gun::Rifle;
    bool playerAccents = false;
    bool medicMarks = false;
};

// The boxes overlap so that no gap shows along the leg: the thigh spans y 0.40 to 0.92, ending at
// the hip joint, the shin 0.09 to 0.43 and the boot 0 to 0.14.
void Legs(MeshBuilder& b, vec3 trousers, vec3 lower, vec3 boots) {
    for (const float side : {-1.0f, 1.0f}) {
        const vec3 hip(side * kLegX, kHip, 0.0f);
        b.SetLimb(side < 0.0f ? Limb::LegLeft : Limb::LegRight, hip);
        b.Box(vec3(side * kLegX, 0.66f, 0.0f), vec3(0.19f, 0.52f, 0.22f), trousers);
        b.Box(vec3(side * kLegX, 0.26f, 0.0f), vec3(0.17f, 0.34f, 0.19f), lower);
        b.Box(vec3(side * kLegX, 0.07f, 0.04f), vec3(0.20f, 0.14f, 0.30f), boots);
    }
}

// The gun is a limb of its own but shares the right arm's joint, so the two can turn about one
// point. The hands in SoldierArms do not depend on the gun, so a new one needs its body to pass z
// 0.30 and 0.55, as these three do.
void Weapon(MeshBuilder& b, Gun gun) {
    const vec3 shoulder(kShoulderX, kShoulderHeight, 0.0f);
    b.SetLimb(Limb::Weapon, shoulder);
    switch (gun) {
        case Gun::Rifle:
            b.Box(vec3(0.10f, 1.22f, 0.33f), vec3(0.07f, 0.12f, 0.62f), kGunMetal);
            b.Box(vec3(0.10f, 1.24f, 0.76f), vec3(0.035f, 0.035f, 0.26f), kGunMetal);
            b.Box(vec3(0.10f, 1.15f, 0.03f), vec3(0.06f, 0.13f, 0.16f), kGunWood);
            b.Box(vec3(0.10f, 1.10f, 0.36f), vec3(0.05f, 0.14f, 0.07f), kGunMetal, vec3(0.3f, 0.0f, 0.0f));
            break;
        case Gun::Smg:
            b.Box(vec3(0.10f, 1.22f, 0.40f), vec3(0.07f, 0.11f, 0.42f), kGunMetal);
            b.Box(vec3(0.10f, 1.23f, 0.66f), vec3(0.035f, 0.035f, 0.14f), kGunMetal);
            b.Box(vec3(0.10f, 1.11f, 0.44f), vec3(0.05f, 0.16f, 0.06f), kGunMetal);
            break;
        case Gun::LongRifle:
            b.Box(vec3(0.10f, 1.22f, 0.38f), vec3(0.07f, 0.11f, 0.80f), kGunWood);
            b.Box(vec3(0.10f, 1.24f, 1.02f), vec3(0.035f, 0.035f, 0.50f), kGunMetal);
            // The quarter turn about x lays the prism's long side, 0.30 in y, along the barrel.
            b.Prism(Place(vec3(0.10f, 1.32f, 0.40f), vec3(0.06f, 0.30f, 0.06f), vec3(glm::half_pi<float>(), 0.0f, 0.0f)),
                    kLimbSides, kGunMetal);
            b.Box(vec3(0.10f, 1.15f, -0.06f), vec3(0.06f, 0.14f, 0.18f), kGunWood);
            break;
    }
}

void SoldierArms(MeshBuilder& b, vec3 sleeve, vec3 band, bool bandOnLeft) {
    // Right hand on the grip, left hand under the barrel: the gun sits along +z at chest height.
    struct Arm {
        float side;
        vec3 elbow;
        vec3 hand;
    };
    for (const Arm& arm : {Arm{1.0f, vec3(0.31f, 1.16f, 0.10f), vec3(0.13f, 1.18f, 0.30f)},
                           Arm{-1.0f, vec3(-0.24f, 1.15f, 0.22f), vec3(0.06f, 1.20f, 0.55f)}}) {
        const vec3 shoulder(arm.side * kShoulderX, kShoulderHeight, 0.0f);
        b.SetLimb(arm.side < 0.0f ? Limb::ArmLeft : Limb::ArmRight, shoulder);
        b.Box(Span(shoulder + vec3(0.0f, 0.04f, 0.0f), arm.elbow, 0.14f), sleeve);
        b.Box(Span(arm.elbow, arm.hand, 0.12f), sleeve);
        b.Box(arm.hand, vec3(0.09f, 0.09f, 0.10f), kSkin);
        // Comparing the two booleans gives the band to exactly one arm. It covers 35% to 62% of
        // the way from shoulder to elbow and is 0.15 thick against the sleeve's 0.14, so it stands
        // out of the cloth.
        if ((arm.side < 0.0f) == bandOnLeft) {
            b.Box(Span(shoulder + (arm.elbow - shoulder) * 0.35f, shoulder + (arm.elbow - shoulder) * 0.62f, 0.15f), band);
        }
    }
}

void Soldier(MeshBuilder& b, const SoldierLook& look) {
    Legs(b, look.trousers, look.trousers * 0.9f, kBoot);

    b.SetLimb(Limb::Torso, vec3(0.0f, kHip, 0.0f));
    // The layers differ in depth so that their front faces do not coincide and flicker: the torso
    // ends at z 0.135, the vest at 0.17 and the player's badge at 0.18.
    b.Box(vec3(0.0f, 1.17f, 0.0f), vec3(0.46f, 0.52f, 0.27f), look.uniform);
    b.Box(vec3(0.0f, 0.95f, 0.0f), vec3(0.48f, 0.09f, 0.29f), kBelt);
    b.Box(vec3(0.0f, 1.20f, 0.02f), vec3(0.40f, 0.34f, 0.30f), look.uniform * 0.8f);  // vest
    b.Box(vec3(0.0f, kShoulderHeight, 0.0f), vec3(0.58f, 0.10f, 0.25f), look.uniform);
    if (look.playerAccents) {
        b.Box(vec3(0.0f, 1.43f, 0.04f), vec3(0.30f, 0.07f, 0.27f), kPlayerBlue);  // scarf
        b.Box(vec3(0.0f, 1.26f, 0.17f), vec3(0.10f, 0.08f, 0.02f), kPlayerBlue);  // chest badge
    }
    // The medic's pack ends at z -0.35 and the cross lies on its back face, two bars of 0.18 by
    // 0.05. Both kinds of pack start at z -0.13, just inside the torso's back at -0.135.
    if (look.medicMarks) {
        b.Box(vec3(0.0f, 1.20f, -0.24f), vec3(0.38f, 0.44f, 0.22f), kWhite);  // pack
        b.Box(vec3(0.0f, 1.22f, -0.36f), vec3(0.18f, 0.05f, 0.02f), kCrossRed);
        b.Box(vec3(0.0f, 1.22f, -0.36f), vec3(0.05f, 0.18f, 0.02f), kCrossRed);
    } else {
        b.Box(vec3(0.0f, 1.16f, -0.19f), vec3(0.30f, 0.30f, 0.12f), look.uniform * 0.7f);  // small pack
    }

    b.SetLimb(Limb::Head, vec3(0.0f, kNeckHeight, 0.0f));
    b.Box(vec3(0.0f, 1.48f, 0.0f), vec3(0.11f, 0.08f, 0.11f), kSkin);
    b.Box(vec3(0.0f, 1.60f, 0.01f), vec3(0.21f, 0.23f, 0.23f), kSkin);
    switch (look.hat) {
        case Headgear::Helmet:
            b.Prism(Place(vec3(0.0f, 1.72f, 0.0f), vec3(0.32f, 0.14f, 0.33f)), 8, look.headgear, 0.75f);
            b.Box(vec3(0.0f, 1.66f, 0.0f), vec3(0.31f, 0.03f, 0.32f), look.playerAccents ? kPlayerBlue : look.headgear * 0.8f);
            break;
        case Headgear::Cap:
            b.Box(vec3(0.0f, 1.735f, 0.0f), vec3(0.24f, 0.08f, 0.25f), look.headgear);
            b.Box(vec3(0.0f, 1.70f, 0.16f), vec3(0.20f, 0.02f, 0.10f), look.headgear * 0.8f);
            break;
        case Headgear::Hood:
            b.Prism(Place(vec3(0.0f, 1.64f, -0.02f), vec3(0.34f, 0.36f, 0.34f), vec3(0.0f, glm::quarter_pi<float>(), 0.0f)), 4,
                    look.headgear, 0.35f);
            b.Box(vec3(0.0f, 1.42f, -0.10f), vec3(0.44f, 0.12f, 0.24f), look.headgear);  // draped shoulders
            break;
    }

    SoldierArms(b, look.uniform, look.medicMarks ? kWhite : look.uniform * 0.85f, true);
    // The cross is placed by hand on the outside of the band, so moving the left elbow or shoulder
    // means moving it too. Its limb and joint must match the left arm's, or it would leave the
    // band when the arm swings.
    if (look.medicMarks) {
        b.SetLimb(Limb::ArmLeft, vec3(-kShoulderX, kShoulderHeight, 0.0f));
        b.Box(vec3(-0.345f, 1.31f, 0.035f), vec3(0.02f, 0.08f, 0.03f), kCrossRed);
        b.Box(vec3(-0.345f, 1.31f, 0.035f), vec3(0.02f, 0.03f, 0.08f), kCrossRed);
    }
    Weapon(b, look.gun);
}

enum class Costume { Worker, Soldier, Patient };

void Zombie(MeshBuilder& b, Costume costume) {
    const bool patient = costume == Costume::Patient;
    const vec3 trousers = costume == Costume::Worker    ? vec3(0.20f, 0.24f, 0.33f)
                          : costume == Costume::Soldier ? vec3(0.30f, 0.33f, 0.20f)
                                                        : kZombieSkin;
    // The patient's legs and feet are bare, so shades of skin replace cloth and boots. The legs do
    // not go through the hunch and stay upright.
    Legs(b, trousers, patient ? kZombieSkin * 0.92f : trousers * 0.85f, patient ? kZombieSkin * 0.75f : kBoot);

    // The upper body is built upright and bent forward about the hips.
    const glm::mat4 hunch = glm::translate(glm::mat4(1.0f), vec3(0.0f, kHip, 0.0f)) *
                            glm::rotate(glm::mat4(1.0f), kZombieHunch, vec3(1.0f, 0.0f, 0.0f)) *
                            glm::translate(glm::mat4(1.0f), vec3(0.0f, -kHip, 0.0f));
    // Bends a single point. The matrix acts from right to left: hip to the origin, turn about x,
    // back again. The neck joint, 0.54 above the hip, moves from y 1.46, z 0 to about y 1.42, z
    // 0.20.
    const auto at = [&hunch](vec3 p) { return vec3(hunch * glm::vec4(p, 1.0f)); };
    // Takes a box in upright coordinates; the hunch stands on the left so that it acts after the
    // box has been placed.
    const auto box = [&](vec3 centre, vec3 size, vec3 color, vec3 turn = vec3(0.0f)) {
        b.Box(hunch * Place(centre, size, turn), color);
    };

    // The hip lies on the hunch's axis, so this joint needs no bending, unlike those of the head
    // and arms.
    b.SetLimb(Limb::Torso, vec3(0.0f, kHip, 0.0f));
    switch (costume) {
        case Costume::Worker:
            // Body, vest and stripes are 0.46, 0.48 and 0.50 wide, so each shows 0.01 past the one
            // beneath.
            box(vec3(0.0f, 1.17f, 0.0f), vec3(0.46f, 0.52f, 0.27f), vec3(0.36f, 0.36f, 0.38f));
            box(vec3(0.0f, 1.18f, 0.0f), vec3(0.48f, 0.42f, 0.29f), vec3(0.98f, 0.45f, 0.06f));  // hi-vis vest
            box(vec3(0.0f, 1.10f, 0.0f), vec3(0.50f, 0.05f, 0.31f), vec3(0.88f, 0.90f, 0.55f));
            box(vec3(0.0f, 1.26f, 0.0f), vec3(0.50f, 0.05f, 0.31f), vec3(0.88f, 0.90f, 0.55f));
            break;
        case Costume::Soldier:
            box(vec3(0.0f, 1.17f, 0.0f), vec3(0.46f, 0.52f, 0.27f), vec3(0.33f, 0.37f, 0.22f));
            box(vec3(0.12f, 1.05f, 0.125f), vec3(0.14f, 0.12f, 0.04f), vec3(0.36f, 0.12f, 0.10f));  // torn, bloodied
            box(vec3(-0.10f, 1.28f, 0.125f), vec3(0.12f, 0.10f, 0.04f), kZombieSkin);
            box(vec3(0.0f, 0.95f, 0.0f), vec3(0.48f, 0.08f, 0.29f), kBelt);
            break;
        case Costume::Patient:
            // One box serves as body and gown, from y 0.57 to 1.43. Being part of the torso, it
            // does not follow the legs, and the hunch tips its hem back to about z -0.13.
            box(vec3(0.0f, 1.00f, 0.0f), vec3(0.50f, 0.86f, 0.30f), vec3(0.80f, 0.86f, 0.88f));  // gown to the knees
            box(vec3(0.0f, 1.05f, 0.155f), vec3(0.20f, 0.16f, 0.02f), vec3(0.62f, 0.72f, 0.80f));
            break;
    }
    // The slab continues the costume's top layer. Its colours repeat those in the switch above, so
    // change them together.
    box(vec3(0.0f, kShoulderHeight, 0.0f), vec3(0.56f, 0.10f, 0.24f),
        patient ? vec3(0.80f, 0.86f, 0.88f) : costume == Costume::Worker ? vec3(0.98f, 0.45f, 0.06f) : vec3(0.33f, 0.37f, 0.22f));

    // Left upright, this joint would sit about 0.2 behind the bent neck and the head would turn
    // about the wrong point.
    b.SetLimb(Limb::Head, at(vec3(0.0f, kNeckHeight, 0.0f)));
    const vec3 headTilt(0.25f, 0.0f, 0.12f);  // the head hangs to one side
    box(vec3(0.0f, 1.48f, 0.02f), vec3(0.11f, 0.08f, 0.11f), kZombieSkin * 0.9f);
    box(vec3(0.0f, 1.59f, 0.05f), vec3(0.22f, 0.23f, 0.23f), kZombieSkin, headTilt);
    box(vec3(-0.05f, 1.61f, 0.165f), vec3(0.045f, 0.03f, 0.02f), kZombieEye, headTilt);
    box(vec3(0.06f, 1.60f, 0.165f), vec3(0.045f, 0.03f, 0.02f), kZombieEye, headTilt);
    // The patient matches neither branch and stays bareheaded. The soldier's helmet has a turn of
    // its own instead of headTilt, so it sits askew.
    if (costume == Costume::Worker) {
        box(vec3(0.0f, 1.73f, 0.04f), vec3(0.28f, 0.08f, 0.30f), vec3(0.95f, 0.82f, 0.15f), headTilt);  // hard hat
    } else if (costume == Costume::Soldier) {
        box(vec3(0.02f, 1.73f, 0.03f), vec3(0.29f, 0.09f, 0.30f), vec3(0.27f, 0.30f, 0.18f), vec3(0.2f, 0.0f, 0.35f));
    }

    // Arms reach for the living: straight out in front from the shoulders.
    const vec3 sleeve = costume == Costume::Worker    ? vec3(0.36f, 0.36f, 0.38f)
                        : costume == Costume::Soldier ? vec3(0.33f, 0.37f, 0.22f)
                                                      : vec3(0.80f, 0.86f, 0.88f);
    for (const float side : {-1.0f, 1.0f}) {
        const vec3 shoulder(side * kShoulderX, kShoulderHeight - 0.02f, 0.0f);
        const vec3 elbow(side * 0.27f, 1.28f, 0.30f);
        // side also shifts the height, so the hands are uneven: y 1.29 on the right and 1.23 on
        // the left before bending. The hunch lowers the right one to about 1.05 and moves it from
        // z 0.58 to 0.68.
        const vec3 hand(side * 0.22f, 1.26f + side * 0.03f, 0.58f);
        b.SetLimb(side < 0.0f ? Limb::ArmLeft : Limb::ArmRight, at(shoulder));
        // The soldier's right sleeve is torn off.
        const bool bareArm = patient || (costume == Costume::Soldier && side > 0.0f);
        // The ends are bent first and the span is laid between them, so the arm starts at its bent
        // joint. A sleeve stops at the elbow; the forearm is skin in each costume.
        b.Box(Span(at(shoulder), at(elbow), 0.14f), bareArm ? kZombieSkin * 0.95f : sleeve);
        b.Box(Span(at(elbow), at(hand), 0.12f), kZombieSkin);
        b.Box(hunch * Place(hand + vec3(0.0f, 0.0f, 0.05f), vec3(0.10f, 0.07f, 0.12f)), kZombieSkin * 0.9f);
    }
}

}  // namespace

MeshData CharacterMeshes::Build(CharacterKind kind) {
    MeshBuilder b;
    // A kind without a case adds no shapes, so a new kind needs its own here.
    switch (kind) {
        case CharacterKind::Player:
            Soldier(b, {vec3(0.62f, 0.56f, 0.38f), vec3(0.38f, 0.36f, 0.28f), vec3(0.30f, 0.36f, 0.26f), Headgear::Helmet,
                        Gun::Rifle, true, false});
            break;
        case CharacterKind::Rifleman:
            Soldier(b, {vec3(0.34f, 0.38f, 0.22f), vec3(0.30f, 0.32f, 0.20f), vec3(0.26f, 0.30f, 0.18f), Headgear::Helmet,
                        Gun::Rifle, false, false});
            break;
        case CharacterKind::Medic:
            Soldier(b, {vec3(0.50f, 0.52f, 0.44f), vec3(0.36f, 0.38f, 0.30f), vec3(0.85f, 0.85f, 0.82f), Headgear::Cap,
                        Gun::Smg, false, true});
            break;
        case CharacterKind::Sniper:
            Soldier(b, {vec3(0.36f, 0.33f, 0.22f), vec3(0.28f, 0.26f, 0.18f), vec3(0.30f, 0.34f, 0.18f), Headgear::Hood,
                        Gun::LongRifle, false, false});
            break;
        case CharacterKind::ZombieWorker: Zombie(b, Costume::Worker); break;
        case CharacterKind::ZombieSoldier: Zombie(b, Costume::Soldier); break;
        case CharacterKind::ZombiePatient: Zombie(b, Costume::Patient); break;
    }
    return b.Take();
}

}  // namespace platform
