/*
 * Turns simple solids into one flat-shaded triangle list. Boxes, prisms and spheres work out their
 * corners on a unit shape, push them through a matrix and hand each polygon to Face, which appends
 * the vertices and indices. Normals are taken from the corners after the transform, so a stretched
 * solid needs no separate normal matrix, but a mirroring matrix reverses the winding and the
 * solids have to undo that. Limb and pivot are shared state: Face stamps whatever SetLimb last
 * stored on the vertices it adds.
 */
#include "platform/MeshBuilder.h"

#include <array>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

namespace {

// The most corners one face takes (a prism's cap).
constexpr int kMaxFaceCorners = 32;

// The face normal by Newell's method: right for any flat polygon, also one with a repeated corner
// (a cone's side).
glm::vec3 FaceNormal(const glm::vec3* corners, int count) {
    glm::vec3 n(0.0f);
    for (int i = 0; i < count; ++i) {
        const glm::vec3& a = corners[i];
        const glm::vec3& b = corners[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    // The sum's length is twice the polygon's area: a unit square gives 2. Corners that all lie on
    // one line sum to zero, and the zero vector returned then tells Face to skip the polygon.
    const float length = glm::length(n);
    return length > 0.0f ? n / length : glm::vec3(0.0f);
}

glm::mat4 Rotation(glm::vec3 radians) {
    // Each turn is multiplied on the right, so a point is turned about z first, then x, and y
    // last.
    glm::mat4 r(1.0f);
    r = glm::rotate(r, radians.y, glm::vec3(0.0f, 1.0f, 0.0f));
    r = glm::rotate(r, radians.x, glm::vec3(1.0f, 0.0f, 0.0f));
    r = glm::rotate(r, radians.z, glm::vec3(0.0f, 0.0f, 1.0f));
    return r;
}

glm::vec3 Apply(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// A fixed value in [-1, 1] for a direction, the same for every triangle sharing the corner.
float CornerNoise(glm::vec3 direction, std::uint32_t seed) {
    // Rounding to thousandths keeps 0 and -0, and most tiny float differences, from changing the
    // hash of a shared corner.
    const auto q = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 1000.0f))); };
    std::uint32_t h = seed * 0x9E3779B1u;
    for (std::uint32_t v : {q(direction.x), q(direction.y), q(direction.z)}) {
        h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
    }
    // The low 16 bits run from 0 to 65535: 0 gives -1, and 65535 / 32767.5 - 1 gives 1.
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

}  // namespace

void MeshBuilder::SetLimb(Limb limb, glm::vec3 pivot) {
    limb_ = limb;
    pivot_ = pivot;
}

void MeshBuilder::Face(const glm::vec3* corners, int count, glm::vec3 color) {
    const glm::vec3 normal = FaceNormal(corners, count);
    if (normal == glm::vec3(0.0f)) return;
    // Faces do not share vertices, since each needs its own normal to look flat. Indices are
    // 16-bit, so one mesh must stay within 65536 vertices.
    const auto base = static_cast<std::uint16_t>(mesh_.vertices.size());
    for (int i = 0; i < count; ++i) {
        mesh_.vertices.push_back({corners[i], normal, color, static_cast<float>(limb_), pivot_});
    }
    // Fans from the first corner: four corners give (0, 1, 2) and (0, 2, 3). This suits convex
    // polygons only.
    for (int i = 1; i + 1 < count; ++i) {
        mesh_.indices.push_back(base);
        mesh_.indices.push_back(static_cast<std::uint16_t>(base + i));
        mesh_.indices.push_back(static_cast<std::uint16_t>(base + i + 1));
    }
}

void MeshBuilder::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color) {
    const glm::vec3 corners[] = {a, b, c};
    Face(corners, 3, color);
}

void MeshBuilder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color) {
    const glm::vec3 corners[] = {a, b, c, d};
    Face(corners, 4, color);
}

void MeshBuilder::Box(glm::vec3 centre, glm::vec3 size, glm::vec3 color, glm::vec3 rotation) {
    Box(Place(centre, size, rotation), color);
}

void MeshBuilder::Box(const glm::mat4& transform, glm::vec3 color) {
    // Each face as its outward axis and two edge axes whose cross product is that axis.
    struct Side {
        glm::vec3 n, u, v;
    };
    static constexpr std::array<Side, 6> kSides = {{
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    }};
    // A negative determinant means the matrix mirrors, which would turn the faces inside out.
    // Swapping corners 1 and 3 walks each quad the other way round and restores it.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (const Side& side : kSides) {
        std::array<glm::vec3, 4> c = {
            Apply(transform, 0.5f * (side.n - side.u - side.v)), Apply(transform, 0.5f * (side.n + side.u - side.v)),
            Apply(transform, 0.5f * (side.n + side.u + side.v)), Apply(transform, 0.5f * (side.n - side.u + side.v))};
        if (mirrored) std::swap(c[1], c[3]);
        Face(c.data(), 4, color);
    }
}

void MeshBuilder::Prism(const glm::mat4& transform, int sides, glm::vec3 color, float topScale) {
    // The corner arrays have a fixed size, so more than 32 sides are cut to 32.
    sides = glm::clamp(sides, 3, kMaxFaceCorners);
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    std::array<glm::vec3, kMaxFaceCorners> bottom{};
    std::array<glm::vec3, kMaxFaceCorners> top{};
    for (int i = 0; i < sides; ++i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
        const glm::vec2 ring(0.5f * std::cos(angle), 0.5f * std::sin(angle));
        bottom[static_cast<std::size_t>(i)] = Apply(transform, glm::vec3(ring.x, -0.5f, ring.y));
        top[static_cast<std::size_t>(i)] = Apply(transform, glm::vec3(ring.x * topScale, 0.5f, ring.y * topScale));
    }
    for (int i = 0; i < sides; ++i) {
        const auto a = static_cast<std::size_t>(i);
        const auto b = static_cast<std::size_t>((i + 1) % sides);
        // With topScale 0 both top corners are the cone's tip: the first fan triangle then has no
        // area and the second covers the side.
        std::array<glm::vec3, 4> c = {bottom[a], top[a], top[b], bottom[b]};
        if (mirrored) std::swap(c[1], c[3]);
        Face(c.data(), 4, color);
    }
    // Caps: the angle runs clockwise seen from above, so the top cap walks it backwards.
    std::array<glm::vec3, kMaxFaceCorners> cap{};
    for (int i = 0; i < sides; ++i) {
        const auto forward = static_cast<std::size_t>(mirrored ? sides - 1 - i : i);
        cap[static_cast<std::size_t>(i)] = bottom[forward];
    }
    Face(cap.data(), sides, color);
    // A cone's top ring is a single point, so it gets no cap.
    if (topScale > 0.0f) {
        for (int i = 0; i < sides; ++i) {
            const auto backward = static_cast<std::size_t>(mirrored ? i : sides - 1 - i);
            cap[static_cast<std::size_t>(i)] = top[backward];
        }
        Face(cap.data(), sides, color);
    }
}

void MeshBuilder::Sphere(const glm::mat4& transform, int subdivisions, glm::vec3 color, float jitter,
                         std::uint32_t seed) {
    struct Tri {
        glm::vec3 a, b, c;
    };
    std::vector<Tri> tris;
    const glm::vec3 px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    // The lower four triangles reuse the upper corner order and so wind inward; the check before
    // Face turns them round.
    for (const glm::vec3& y : {py, ny}) {
        tris.push_back({px, y, pz});
        tris.push_back({pz, y, nx});
        tris.push_back({nx, y, nz});
        tris.push_back({nz, y, px});
    }
    // Each level cuts a triangle into four and pushes the edge midpoints out to the unit sphere: 8
    // faces become 32, then 128.
    for (int level = 0; level < subdivisions; ++level) {
        std::vector<Tri> finer;
        finer.reserve(tris.size() * 4);
        for (const Tri& t : tris) {
            const glm::vec3 ab = glm::normalize(t.a + t.b);
            const glm::vec3 bc = glm::normalize(t.b + t.c);
            const glm::vec3 ca = glm::normalize(t.c + t.a);
            finer.push_back({t.a, ab, ca});
            finer.push_back({ab, t.b, bc});
            finer.push_back({ca, bc, t.c});
            finer.push_back({ab, bc, ca});
        }
        tris = std::move(finer);
    }
    // At the limit of 0.3 a corner's radius stays between 0.35 and 0.65 before the transform.
    jitter = glm::clamp(jitter, 0.0f, 0.3f);
    const auto corner = [&](glm::vec3 d) {
        return Apply(transform, 0.5f * d * (1.0f + jitter * CornerNoise(d, seed)));
    };
    for (const Tri& t : tris) {
        std::array<glm::vec3, 3> c = {corner(t.a), corner(t.b), corner(t.c)};
        // Outward: the face must turn away from the sphere's centre.
        const glm::vec3 centre = Apply(transform, glm::vec3(0.0f));
        if (glm::dot(FaceNormal(c.data(), 3), (c[0] + c[1] + c[2]) / 3.0f - centre) < 0.0f) std::swap(c[1], c[2]);
        Face(c.data(), 3, color);
    }
}

glm::mat4 Place(glm::vec3 centre, glm::vec3 size, glm::vec3 rotation) {
    // Applied right to left: scale, turn, move. The size is therefore measured along the solid's
    // own axes.
    return glm::translate(glm::mat4(1.0f), centre) * Rotation(rotation) * glm::scale(glm::mat4(1.0f), size);
}

glm::mat4 Span(glm::vec3 from, glm::vec3 to, float width) {
    const glm::vec3 axis = to - from;
    const float length = glm::length(axis);
    // Equal ends would divide by zero, so the axis falls back to up; the solid then has no height.
    const glm::vec3 y = length > 0.0f ? axis / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // Any x across the axis; z completes a right-handed frame.
    const glm::vec3 hint = std::abs(y.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    // The hint changes to z when the axis runs close to x, because parallel vectors have a zero
    // cross product, which cannot be normalized.
    const glm::vec3 z = glm::normalize(glm::cross(hint, y));
    const glm::vec3 x = glm::cross(y, z);
    glm::mat4 m(1.0f);
    // The columns stretch the unit shape so that local y -0.5 lands on the start and 0.5 on the
    // end; width is the full thickness, not a radius.
    m[0] = glm::vec4(x * width, 0.0f);
    m[1] = glm::vec4(y * length, 0.0f);
    m[2] = glm::vec4(z * width, 0.0f);
    m[3] = glm::vec4((from + to) * 0.5f, 1.0f);
    return m;
}

}  // namespace platform
