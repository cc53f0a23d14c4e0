#pragma once
// The people of the battle field as low-poly models made in code: the player, the three
// adjutant kinds and the three zombie costumes, each about 1.8 units tall, facing +z, with
// every vertex tagged with its limb and joint so the vertex shader can pose it (legs from the
// hips, arms and the gun from the shoulders, the upper body from the hips). It builds the rest
// pose only; how far each limb moves is the model's pose scale in MeshLibrary.

#include "platform/MeshData.h"

namespace platform {

enum class CharacterKind { Player, Rifleman, Medic, Sniper, ZombieWorker, ZombieSoldier, ZombiePatient };

class CharacterMeshes {
public:
    // Height of the hip joint above the feet, in model units: the pivot the upper body leans on.
    static constexpr float kHipHeight = 0.92f;

    static MeshData Build(CharacterKind kind);
};

}  // namespace platform
