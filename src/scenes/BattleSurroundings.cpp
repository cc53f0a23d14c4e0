/*
 * Places the scenery models: a ground tied to the player's transform, props copied one by one from
 * the content, and four fence sides laid around a rectangle. Build makes everything in one pass
 * and leaves each fence side to a helper that fits whole segments to its length. The props get a
 * root of their own, while the fence hangs under the object the caller passes in.
 */
#include "scenes/BattleSurroundings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "battle/GroundFollower.h"
#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Scene.h"

namespace {

glm::quat TurnY(float degrees) { return glm::angleAxis(glm::radians(degrees), engine::kUp); }

// One side of the fence from `from` to `to` (x, z), in whole segments stretched to fit.
void BuildFenceSide(engine::Scene& scene, engine::GameObject& parent, const FenceContent& fence, glm::vec2 from,
                    glm::vec2 to, const std::string& name) {
    const glm::vec2 span = to - from;
    const float length = glm::length(span);
    // A side of 10 with segments of 3 rounds 3.33 to 3 pieces, each stretched by 10 / 9, about
    // 1.11, to fill the side exactly. The minimum of one keeps a very short side from dividing by
    // zero in the stretch. segmentLength itself must be above zero.
    const int segments = std::max(1, static_cast<int>(std::lround(length / fence.segmentLength)));
    const float stretch = length / (static_cast<float>(segments) * fence.segmentLength);
    // z is negated because a positive turn about the up axis swings local x towards negative z: a
    // side running to +z gets -90 degrees.
    const float degrees = glm::degrees(std::atan2(-span.y, span.x));  // a segment runs along its local x
    for (int i = 0; i < segments; ++i) {
        // The half step gives the middle of a segment: three of them sit at 1/6, 3/6 and 5/6 of
        // the side.
        const glm::vec2 centre = from + span * ((static_cast<float>(i) + 0.5f) / static_cast<float>(segments));
        engine::GameObject& segment = scene.CreateObject(name + std::to_string(i), &parent);
        segment.transform().SetLocalPosition(glm::vec3(centre.x, 0.0f, centre.y));
        segment.transform().SetLocalRotation(TurnY(degrees));
        segment.transform().SetLocalScale(glm::vec3(stretch, 1.0f, 1.0f));
        fence.look.AttachTo(segment);
    }
}

}  // namespace

void BattleSurroundings::Build(engine::Scene& scene, const VisualContent& looks, const engine::Transform& player,
                               engine::GameObject& defenceMap) {
    engine::GameObject& ground = scene.CreateObject("Ground");
    looks.ground.AttachTo(ground);
    // The follower keeps the address, so the player's transform must outlive it.
    ground.AddComponent<GroundFollower>().target = &player;

    engine::GameObject& base = scene.CreateObject("Surroundings");
    for (const PlacedVisual& prop : looks.surroundings) {
        engine::GameObject& object = scene.CreateObject(prop.name, &base);
        object.transform().SetLocalPosition(prop.position);
        object.transform().SetLocalRotation(TurnY(prop.rotationY));
        object.transform().SetLocalScale(prop.scale);
        prop.look.AttachTo(object);
    }

    const FenceContent& fence = looks.fence;
    const glm::vec2 a = fence.min;
    const glm::vec2 b(fence.max.x, fence.min.y);
    const glm::vec2 c = fence.max;
    const glm::vec2 d(fence.min.x, fence.max.y);
    // Each side starts at the corner where the last one ended. Going round in one direction keeps
    // the same face of the model towards the inside on all four sides.
    BuildFenceSide(scene, defenceMap, fence, a, b, "FenceFar");
    BuildFenceSide(scene, defenceMap, fence, b, c, "FenceRight");
    BuildFenceSide(scene, defenceMap, fence, c, d, "FenceNear");
    BuildFenceSide(scene, defenceMap, fence, d, a, "FenceLeft");
}
