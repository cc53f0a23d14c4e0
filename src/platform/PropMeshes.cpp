/*
 * Models the props out of boxes, prisms, spheres and loose faces. Build picks one function by
 * kind, lets it add its solids to a fresh MeshBuilder and moves the finished mesh out. No limb is
 * ever set, so the vertices stay on Body with a zero pivot. Scenery is placed around ground level
 * at y = 0, while the turret head, coin, bullets and flashes are built around their own origin.
 * Where details lie on a larger solid they stand slightly proud of it, because two surfaces in the
 * same plane would flicker.
 */
#include "platform/PropMeshes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/MeshBuilder.h"

namespace platform {

namespace {

using glm::vec3;

constexpr float kHalfPi = glm::half_pi<float>();

constexpr vec3 kConcrete{0.56f, 0.55f, 0.52f};
constexpr vec3 kConcreteDark{0.40f, 0.39f, 0.37f};
constexpr vec3 kBurlap{0.58f, 0.50f, 0.34f};
constexpr vec3 kWood{0.52f, 0.38f, 0.22f};
constexpr vec3 kWoodDark{0.34f, 0.24f, 0.14f};
constexpr vec3 kWeatheredWood{0.46f, 0.40f, 0.33f};
constexpr vec3 kDeadBark{0.31f, 0.26f, 0.22f};
constexpr vec3 kRock{0.46f, 0.44f, 0.40f};
constexpr vec3 kRust{0.58f, 0.22f, 0.12f};
constexpr vec3 kTurretGreen{0.34f, 0.38f, 0.30f};
constexpr vec3 kGunMetal{0.16f, 0.17f, 0.18f};
constexpr vec3 kGold{1.00f, 0.78f, 0.22f};
constexpr vec3 kMarkerRed{1.00f, 0.22f, 0.10f};
constexpr vec3 kMarkerOrange{1.00f, 0.62f, 0.15f};
constexpr vec3 kMagenta{1.00f, 0.00f, 1.00f};

void Ground(MeshBuilder& b) {
    // The cast drops any fraction, so the ground size should be a whole multiple of the cell size
    // or the grid stops short of its far edge. Each cell adds four vertices, and 16-bit indices
    // allow at most 128 cells a side.
    const int cells = static_cast<int>(PropMeshes::kGroundSize / PropMeshes::kGroundCell);
    const float half = PropMeshes::kGroundSize * 0.5f;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            const float x0 = -half + static_cast<float>(i) * PropMeshes::kGroundCell;
            const float z0 = -half + static_cast<float>(j) * PropMeshes::kGroundCell;
            const float x1 = x0 + PropMeshes::kGroundCell;
            const float z1 = z0 + PropMeshes::kGroundCell;
            // Going along z first and then x makes the quad face up.
            b.Quad(vec3(x0, 0.0f, z0), vec3(x0, 0.0f, z1), vec3(x1, 0.0f, z1), vec3(x1, 0.0f, z0), vec3(1.0f));
        }
    }
}

// A row of sandbags along an arc bulging toward -z, `layers` high, `length` long.
void SandbagRow(MeshBuilder& b, vec3 centre, float length, int layers, float yaw) {
    constexpr float kBagLength = 0.60f;
    constexpr float kBagHeight = 0.29f;
    constexpr float kArcRadius = 4.0f;
    // Rounded rather than cut, so a quotient just under a whole number loses no bag: 3.0 / 0.6
    // gives 5.
    const int perLayer = static_cast<int>(std::lround(length / kBagLength));
    for (int layer = 0; layer < layers; ++layer) {
        // Odd layers hold one bag fewer and shift by half a bag, as in brickwork. For a length of
        // 3.0 the even layers have centres from -1.2 to 1.2 and the odd ones from -0.9 to 0.9.
        const float stagger = (layer % 2 == 0) ? 0.0f : 0.5f;
        const int count = perLayer - (layer % 2);
        for (int i = 0; i < count; ++i) {
            const float along = (static_cast<float>(i) + 0.5f + stagger) * kBagLength - length * 0.5f;
            // Distance along the arc divided by its radius gives the angle, so bags keep their
            // spacing on the curve. At 1.2 along, the angle is 0.3 and the bag sits at x 1.18, z
            // 0.18: the ends bend toward +z and the middle bulges toward -z.
            const float angle = along / kArcRadius;
            const vec3 local(kArcRadius * std::sin(angle), kBagHeight * (static_cast<float>(layer) + 0.5f),
                             kArcRadius * (1.0f - std::cos(angle)));
            const float c = std::cos(yaw);
            const float s = std::sin(yaw);
            const vec3 placed = centre + vec3(c * local.x + s * local.z, local.y, -s * local.x + c * local.z);
            // Cycles through 0.9, 1.0 and 1.1, so neighbouring bags differ in brightness and the
            // row comes out the same on each build.
            const float shade = 0.9f + 0.1f * static_cast<float>((i + layer) % 3);
            // Turning by yaw minus the arc angle lays the bag's long side along the curve. The
            // factors below 1 leave thin gaps between bags.
            b.Box(placed, vec3(kBagLength * 0.96f, kBagHeight * 0.95f, 0.42f), kBurlap * shade,
                  vec3(0.0f, yaw - angle, 0.0f));
        }
    }
}

// The front, with the slit and the sandbags, faces -z, and the door faces +z. The slit and door
// boxes are centred 0.01 outside the walls, so 0.04 of their thickness shows.
void Bunker(MeshBuilder& b) {
    b.Box(vec3(0.0f, 1.1f, 0.0f), vec3(4.0f, 2.2f, 3.0f), kConcrete);
    b.Box(vec3(0.0f, 2.35f, 0.0f), vec3(4.3f, 0.3f, 3.3f), kConcreteDark);
    b.Box(vec3(0.0f, 1.55f, -1.51f), vec3(2.6f, 0.28f, 0.06f), vec3(0.05f));  // firing slit
    b.Box(vec3(0.9f, 0.9f, 1.51f), vec3(0.9f, 1.8f, 0.06f), vec3(0.18f, 0.16f, 0.14f));  // door
    b.Prism(Place(vec3(1.3f, 2.75f, 0.7f), vec3(0.28f, 0.5f, 0.28f)), 8, kGunMetal);
    SandbagRow(b, vec3(0.0f, 0.0f, -2.1f), 3.6f, 3, 0.0f);
}

// The dark footing is 0.02 larger than the wall in length and depth, and the upright strips are
// deeper still, so both show on either side.
void Wall(MeshBuilder& b) {
    b.Box(vec3(0.0f, 1.05f, 0.0f), vec3(4.0f, 2.1f, 0.5f), kConcrete);
    b.Box(vec3(0.0f, 2.15f, 0.0f), vec3(4.08f, 0.1f, 0.58f), kConcrete * 1.12f);
    b.Box(vec3(0.0f, 0.15f, 0.0f), vec3(4.02f, 0.3f, 0.52f), kConcreteDark);
    for (const float x : {-1.0f, 0.0f, 1.0f}) {
        b.Box(vec3(x, 1.1f, 0.0f), vec3(0.05f, 1.9f, 0.54f), kConcreteDark);
    }
}

// Built in layers toward +z: posts, then rails, then boards whose backs at z 0.095 just meet the
// rails' fronts.
void Fence(MeshBuilder& b) {
    for (const float x : {-0.7f, 0.7f}) b.Box(vec3(x, 0.8f, 0.0f), vec3(0.12f, 1.6f, 0.12f), kWoodDark);
    for (const float y : {0.45f, 1.25f}) b.Box(vec3(0.0f, y, 0.07f), vec3(1.5f, 0.08f, 0.05f), kWoodDark);
    const float heights[] = {1.42f, 1.50f, 1.38f, 1.47f};
    for (int i = 0; i < 4; ++i) {
        // Boards 0.24 wide at steps of 0.3 leave gaps of 0.06.
        const float x = -0.45f + 0.3f * static_cast<float>(i);
        const float h = heights[i];
        b.Box(vec3(x, 0.08f + h * 0.5f, 0.11f), vec3(0.24f, h, 0.03f), kWeatheredWood * (0.92f + 0.04f * static_cast<float>(i)));
    }
}

void Crate(MeshBuilder& b) {
    constexpr float kSide = 0.9f;
    constexpr float kBatten = 0.09f;
    b.Box(vec3(0.0f, kSide * 0.5f, 0.0f), vec3(kSide), kWood);
    // Half the side is also the height of the crate's centre, so h + a is 0 at the bottom edges
    // and 0.9 at the top ones.
    const float h = kSide * 0.5f;
    // The twelve edges.
    for (const float a : {-h, h}) {
        // Four sign pairs with one batten along each axis make twelve. Each is centred on its
        // edge, so half its thickness, 0.045, sticks out.
        for (const float c : {-h, h}) {
            b.Box(vec3(0.0f, h + a, c), vec3(kSide + 0.02f, kBatten, kBatten), kWoodDark);
            b.Box(vec3(a, h + c, 0.0f), vec3(kBatten, kBatten, kSide + 0.02f), kWoodDark);
            b.Box(vec3(a, h, c), vec3(kBatten, kSide + 0.02f, kBatten), kWoodDark);
        }
    }
    for (const float z : {-h, h}) {
        // The diagonal is 1.17 long against a face diagonal of about 1.27, so its ends stop under
        // the edge battens. It stands out only 0.02, less than they do.
        b.Box(vec3(0.0f, h, z), vec3(kSide * 1.3f, kBatten, 0.04f), kWoodDark, vec3(0.0f, 0.0f, glm::quarter_pi<float>()));
    }
}

// Body, hoops and lid all have ten sides, so their flat facets line up. The hoops are 0.03 wider
// than the body, and the lid rises 0.015 above it.
void Barrel(MeshBuilder& b) {
    b.Prism(Place(vec3(0.0f, 0.475f, 0.0f), vec3(0.64f, 0.95f, 0.64f)), 10, kRust);
    for (const float y : {0.22f, 0.72f}) b.Prism(Place(vec3(0.0f, y, 0.0f), vec3(0.67f, 0.06f, 0.67f)), 10, kRust * 0.6f);
    b.Prism(Place(vec3(0.0f, 0.955f, 0.0f), vec3(0.56f, 0.02f, 0.56f)), 10, kRust * 0.75f);
}

// Fixed seeds give the same rock on each build, and different ones keep the two stones from
// sharing a pattern. Both reach below y = 0, so they look sunk into the ground.
void Rock(MeshBuilder& b) {
    b.Sphere(Place(vec3(0.0f, 0.28f, 0.0f), vec3(1.3f, 0.8f, 1.1f)), 1, kRock, 0.28f, 7);
    b.Sphere(Place(vec3(0.62f, 0.12f, 0.35f), vec3(0.5f, 0.35f, 0.45f)), 1, kRock * 0.9f, 0.25f, 11);
}

void DeadTree(MeshBuilder& b) {
    // Span's width is the diameter at the bottom; the top scale of 0.35 tapers the trunk from 0.36
    // to about 0.13.
    b.Prism(Span(vec3(0.0f, 0.0f, 0.0f), vec3(0.1f, 2.7f, 0.05f), 0.36f), 6, kDeadBark, 0.35f);
    struct Branch {
        vec3 from, to;
        float width;
    };
    // Most branches start close to the trunk's axis, which hides their open joints inside it; the
    // fourth starts beside the first branch instead.
    const Branch branches[] = {
        {{0.03f, 1.4f, 0.0f}, {0.8f, 2.2f, 0.2f}, 0.14f},
        {{0.06f, 1.9f, 0.02f}, {-0.6f, 2.6f, -0.3f}, 0.12f},
        {{0.08f, 2.3f, 0.04f}, {0.3f, 3.0f, -0.5f}, 0.09f},
        {{0.5f, 1.95f, 0.13f}, {0.7f, 2.5f, 0.6f}, 0.07f},
        {{0.02f, 0.9f, 0.0f}, {-0.5f, 1.3f, 0.4f}, 0.1f},
    };
    for (const Branch& branch : branches) b.Prism(Span(branch.from, branch.to, branch.width), 5, kDeadBark * 0.9f, 0.3f);
    b.Sphere(Place(vec3(0.0f, 0.05f, 0.0f), vec3(0.6f, 0.2f, 0.6f)), 1, kDeadBark * 0.8f);
}

// Three legs, 120 degrees apart, run from a hub at height 0.7 down to a circle of radius 0.6 on
// the ground.
void TurretBase(MeshBuilder& b) {
    for (int i = 0; i < 3; ++i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / 3.0f;
        b.Box(Span(vec3(0.0f, 0.7f, 0.0f), vec3(0.6f * std::cos(angle), 0.0f, 0.6f * std::sin(angle)), 0.08f), kGunMetal);
    }
    b.Prism(Place(vec3(0.0f, 0.75f, 0.0f), vec3(0.3f, 0.6f, 0.3f)), 8, kTurretGreen);
    b.Prism(Place(vec3(0.0f, 1.05f, 0.0f), vec3(0.44f, 0.06f, 0.44f)), 8, kGunMetal);
}

// The gun points along +z. The quarter turn about x lays the barrel's y axis along z, from 0.20,
// inside the body, to 0.84, where the muzzle block covers its end.
void TurretHead(MeshBuilder& b) {
    b.Box(vec3(0.0f, 0.0f, -0.05f), vec3(0.44f, 0.30f, 0.55f), kTurretGreen);
    b.Box(vec3(0.0f, 0.06f, 0.24f), vec3(0.62f, 0.36f, 0.04f), kTurretGreen * 0.85f);  // shield
    b.Prism(Place(vec3(0.0f, 0.02f, 0.52f), vec3(0.09f, 0.64f, 0.09f), vec3(kHalfPi, 0.0f, 0.0f)), 8, kGunMetal);
    b.Box(vec3(0.0f, 0.02f, 0.86f), vec3(0.13f, 0.13f, 0.08f), kGunMetal);
    b.Box(vec3(0.29f, -0.04f, -0.05f), vec3(0.14f, 0.2f, 0.3f), kTurretGreen * 0.7f);  // ammunition box
}

// The quarter turn stands the coin up so its flat faces look along z. The bar is 0.055 thick
// against the coin's 0.045, so it shows on both faces.
void Coin(MeshBuilder& b) {
    b.Prism(Place(vec3(0.0f, 0.0f, 0.0f), vec3(0.3f, 0.045f, 0.3f), vec3(kHalfPi, 0.0f, 0.0f)), 10, kGold);
    b.Box(vec3(0.0f, 0.0f, 0.0f), vec3(0.08f, 0.12f, 0.055f), kGold * 1.15f);
}

void Bullet(MeshBuilder& b, float width, float length, vec3 color) {
    // The tracer trails behind the bullet's point.
    b.Box(vec3(0.0f, 0.0f, -length * 0.5f + 0.05f), vec3(width, width, length), color);
    b.Box(vec3(0.0f, 0.0f, 0.02f), vec3(width * 1.3f, width * 1.3f, width * 1.6f), vec3(1.0f, 1.0f, 0.9f));
}

void Flash(MeshBuilder& b, float size, int rays) {
    const vec3 core(1.0f, 0.95f, 0.7f);
    const vec3 edge(1.0f, 0.55f, 0.12f);
    // A cone of blades out of the muzzle along +z and a star across it.
    for (int i = 0; i < rays; ++i) {
        // Half a turn is enough, because each blade spans both sides of the axis.
        const float angle = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rays);
        const vec3 across(std::cos(angle) * size * 0.35f, std::sin(angle) * size * 0.35f, 0.0f);
        b.Triangle(-across, across, vec3(0.0f, 0.0f, size * 1.6f), core);
        // Doubling the angle spreads the star's points over a full turn. With 3 rays the tips lie
        // at 0, 120 and 240 degrees, and their opposites fill in 180, 300 and 60.
        const vec3 tip(std::cos(angle * 2.0f) * size, std::sin(angle * 2.0f) * size, size * 0.15f);
        const vec3 side(-std::sin(angle * 2.0f) * size * 0.18f, std::cos(angle * 2.0f) * size * 0.18f, 0.0f);
        b.Triangle(-side, side, tip, edge);
        // Negating the tip and swapping the base corners keeps this face turned the same way as
        // its partner, toward -z.
        b.Triangle(side, -side, -tip, edge);
    }
}

void TargetMarker(MeshBuilder& b) {
    // An arrow pointing down at the target and a ring around its tip.
    b.Prism(Place(vec3(0.0f, 0.28f, 0.0f), vec3(0.32f, 0.38f, 0.32f), vec3(glm::pi<float>(), 0.0f, 0.0f)), 4, kMarkerRed, 0.0f);
    b.Box(vec3(0.0f, 0.62f, 0.0f), vec3(0.12f, 0.32f, 0.12f), kMarkerRed);
    constexpr int kSegments = 16;
    constexpr float kInner = 0.26f;
    constexpr float kOuter = 0.36f;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / kSegments;
        const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / kSegments;
        const vec3 d0(std::cos(a0), 0.0f, std::sin(a0));
        const vec3 d1(std::cos(a1), 0.0f, std::sin(a1));
        // Inner edge first, then outer, makes the ring's quads face up. They lie flat at y = 0.
        b.Quad(d0 * kInner, d1 * kInner, d1 * kOuter, d0 * kOuter, kMarkerOrange);
    }
}

}  // namespace

// A kind without a case would return an empty mesh, so a new kind needs its own line here.
MeshData PropMeshes::Build(PropKind kind) {
    MeshBuilder b;
    switch (kind) {
        case PropKind::Ground: Ground(b); break;
        case PropKind::Bunker: Bunker(b); break;
        case PropKind::Wall: Wall(b); break;
        case PropKind::Sandbags: SandbagRow(b, vec3(0.0f, 0.0f, -0.35f), 3.0f, 3, 0.0f); break;
        case PropKind::Fence: Fence(b); break;
        case PropKind::Crate: Crate(b); break;
        case PropKind::Barrel: Barrel(b); break;
        case PropKind::Rock: Rock(b); break;
        case PropKind::DeadTree: DeadTree(b); break;
        case PropKind::TurretBase: TurretBase(b); break;
        case PropKind::TurretHead: TurretHead(b); break;
        case PropKind::Coin: Coin(b); break;
        case PropKind::BulletLight: Bullet(b, 0.05f, 0.35f, vec3(1.0f, 0.92f, 0.55f)); break;
        case PropKind::BulletRifle: Bullet(b, 0.06f, 0.50f, vec3(1.0f, 0.82f, 0.35f)); break;
        case PropKind::BulletHeavy: Bullet(b, 0.11f, 0.70f, vec3(1.0f, 0.55f, 0.18f)); break;
        case PropKind::FlashSmall: Flash(b, 0.18f, 3); break;
        case PropKind::FlashRifle: Flash(b, 0.26f, 4); break;
        case PropKind::FlashHeavy: Flash(b, 0.40f, 5); break;
        case PropKind::TargetMarker: TargetMarker(b); break;
        // Raised by half its side so that the cube rests on the ground.
        case PropKind::Missing: b.Box(vec3(0.0f, 0.25f, 0.0f), vec3(0.5f), kMagenta); break;
    }
    return b.Take();
}

}  // namespace platform
