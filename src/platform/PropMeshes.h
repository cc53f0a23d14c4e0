#pragma once
// The still models of the battle field made in code: the ground plane, the base's bunker,
// walls, sandbags and fence, the scattered crates, barrels, rocks and dead trees, the turret,
// coins, bullets, muzzle flashes, the target marker, and the magenta box that stands in for a
// model nobody made. Each is built around its object's origin, on the ground at y = 0 unless it
// flies. It builds geometry only; how a model is drawn (lit, unlit, glowing) is MeshLibrary's.

#include "platform/MeshData.h"

namespace platform {

enum class PropKind {
    Ground,
    Bunker,
    Wall,
    Sandbags,
    Fence,
    Crate,
    Barrel,
    Rock,
    DeadTree,
    TurretBase,
    TurretHead,
    Coin,
    BulletLight,
    BulletRifle,
    BulletHeavy,
    FlashSmall,
    FlashRifle,
    FlashHeavy,
    TargetMarker,
    Missing,
};

class PropMeshes {
public:
    // Side of the square ground plane in world units, and of one of its grid cells.
    static constexpr float kGroundSize = 240.0f;
    static constexpr float kGroundCell = 10.0f;

    static MeshData Build(PropKind kind);
};

}  // namespace platform
