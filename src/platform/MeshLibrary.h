#pragma once
// Every model of the battle field by its visual key (the keys content/visuals.json gives the
// game's objects): the mesh built in code, how it is drawn (lit, the textured ground, unlit,
// or glowing additively), whether it casts a shadow, and how far its limbs move when posed.
// The missing-model box stands in for a key it does not know. It is CPU data only: the world
// renderer uploads it.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/MeshData.h"

namespace platform {

enum class ModelShading { Lit, Ground, Unlit, Glow };

// How far a posed model's limbs move at full pose values, as the vertex shader applies them.
struct PoseScale {
    float legSwing = 0.0f;      // radians each leg swings at full stride
    float armSwing = 0.0f;      // radians each arm swings at full stride
    float recoil = 0.0f;        // units the arms and gun kick back at a shot
    float lungeLean = 0.0f;     // radians the upper body leans into a full lunge
    float lungeReach = 0.0f;    // radians the arms lift at a full lunge (negative: up and forward)
    float fall = 0.0f;          // radians the body turns at the end of a fall (negative: backwards)
    float breath = 0.0f;        // fraction the chest swells at a full breath
    float bob = 0.0f;           // units the body rises at the top of a stride
};

// A still model that hovers: turns about its vertical and bobs up and down.
struct Hover {
    float spin = 0.0f;    // radians per second
    float height = 0.0f;  // units up and down
};

struct WorldModel {
    std::string key;
    MeshData mesh;
    ModelShading shading = ModelShading::Lit;
    bool castsShadow = true;
    PoseScale pose;
    Hover hover;
};

class MeshLibrary {
public:
    MeshLibrary();

    // The model's index for a key, or -1 when there is none.
    int Find(std::string_view key) const;
    // The index of the magenta box drawn for keys without a model.
    int missingModel() const { return missing_; }
    const WorldModel& model(int index) const { return models_[static_cast<std::size_t>(index)]; }
    int modelCount() const { return static_cast<int>(models_.size()); }

private:
    std::vector<WorldModel> models_;
    int missing_ = -1;
};

}  // namespace platform
