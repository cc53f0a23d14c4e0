#pragma once
// What the battle field's objects look like, as content/visuals.json gives it: a model key and
// a tint for the player, each adjutant kind, each zombie costume, the bullets and their muzzle
// flashes, the turret, the target marker, the coins and the ground; the boss's tint; the props
// placed around the base; and the fence of the base-defence map. Loading is strict: the
// renderer draws nothing it is not told about.

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Animator;
class GameObject;
class Visual;
}  // namespace engine

struct VisualLook {
    std::string key;
    glm::vec4 tint{1.0f};

    // Gives the object this look, posed by `animator` when it has one.
    engine::Visual& AttachTo(engine::GameObject& object, const engine::Animator* animator = nullptr) const;
};

// A prop of the surroundings: a still model at a place of the field.
struct PlacedVisual {
    std::string name;
    VisualLook look;
    glm::vec3 position{0.0f};
    float rotationY = 0.0f;  // degrees about the vertical
    glm::vec3 scale{1.0f};
};

// Fence segments along the rectangle the player may walk in during base defence.
struct FenceContent {
    VisualLook look;
    float segmentLength = 1.5f;  // world units of one segment along its local x
    glm::vec2 min{0.0f};         // x, z
    glm::vec2 max{0.0f};
};

struct VisualContent {
    VisualLook player;
    std::vector<VisualLook> adjutants;  // by SoldierType: rifleman, medic, sniper
    std::map<std::string, VisualLook> zombieCostumes;  // by costume object name
    glm::vec4 bossTint{1.0f};
    std::map<std::string, VisualLook> bullets;  // by bullet template name
    std::map<std::string, VisualLook> flashes;  // by muzzle-flash template name
    VisualLook turretBase;
    VisualLook turretHead;
    VisualLook targetMarker;
    VisualLook coin;
    VisualLook ground;
    std::vector<PlacedVisual> surroundings;
    FenceContent fence;

    static VisualContent Load();
    // The look named `name` in a list by template name; a ContentError names the list when it
    // has none, so a template added to the battle without a look is caught at start-up.
    static const VisualLook& Find(const std::map<std::string, VisualLook>& looks, const std::string& name,
                                  const char* list);
};
