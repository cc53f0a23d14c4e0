#pragma once
// The CPU side of one model: flat-shaded triangles with a colour per vertex and, for the
// characters, the limb each vertex belongs to and the joint that limb turns about. It is plain
// data that MeshBuilder fills and the world renderer uploads once; it knows nothing of GL.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// The limbs the vertex shader poses. Everything of a still model is Body.
enum class Limb : std::uint8_t { Body = 0, Torso, Head, ArmLeft, ArmRight, LegLeft, LegRight, Weapon };

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 color{1.0f};
    float limb = 0.0f;        // a Limb, as the shader reads it
    glm::vec3 pivot{0.0f};    // the joint of the vertex's limb, in model space
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles

    bool empty() const { return indices.empty(); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // The model-space box around every vertex (zero size for an empty mesh).
    glm::vec3 min() const;
    glm::vec3 max() const;
};

}  // namespace platform
