#pragma once
// Builds low-poly models out of simple solids: boxes, prisms (cylinders and cones with few
// sides), low-poly spheres and loose triangles, each placed by a matrix, flat-shaded with one
// colour per solid. Everything added goes to the current limb with its joint, so a character
// is built limb by limb. It makes geometry only; what a model is made of is up to
// CharacterMeshes and PropMeshes.

#include <cstdint>
#include <utility>

#include <glm/glm.hpp>

#include "platform/MeshData.h"

namespace platform {

class MeshBuilder {
public:
    // Later solids belong to `limb`, which turns about `pivot` (model space).
    void SetLimb(Limb limb, glm::vec3 pivot = glm::vec3(0.0f));

    // A box of `size` centred at `centre`, turned by `rotation` (radians about x, y, z, applied
    // in that order) about its centre.
    void Box(glm::vec3 centre, glm::vec3 size, glm::vec3 color, glm::vec3 rotation = glm::vec3(0.0f));
    // The unit cube (-0.5 … 0.5 on each axis) through `transform`.
    void Box(const glm::mat4& transform, glm::vec3 color);
    // A prism along y from y = -0.5 to 0.5 with `sides` sides, radius 0.5 at the bottom and
    // `topScale` × 0.5 at the top (0 gives a cone), through `transform`.
    void Prism(const glm::mat4& transform, int sides, glm::vec3 color, float topScale = 1.0f);
    // A sphere of radius 0.5 from an octahedron split `subdivisions` times, through
    // `transform`; `jitter` (0 … 0.3) pushes each corner in or out by a fixed pattern (rocks).
    void Sphere(const glm::mat4& transform, int subdivisions, glm::vec3 color, float jitter = 0.0f,
                std::uint32_t seed = 1);
    // One triangle, seen from the side its corners run counter-clockwise around.
    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color);
    // A four-cornered face (a, b, c, d counter-clockwise from its front).
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color);

    const MeshData& mesh() const { return mesh_; }
    MeshData Take() { return std::move(mesh_); }

private:
    // Adds a face's corners once and fans its triangles; the normal comes from its first three.
    void Face(const glm::vec3* corners, int count, glm::vec3 color);

    MeshData mesh_;
    Limb limb_ = Limb::Body;
    glm::vec3 pivot_{0.0f};
};

// Transform helpers for placing solids.
glm::mat4 Place(glm::vec3 centre, glm::vec3 size, glm::vec3 rotation = glm::vec3(0.0f));
// A solid that runs from `from` to `to` along its local y, `width` across.
glm::mat4 Span(glm::vec3 from, glm::vec3 to, float width);

}  // namespace platform
