#include "engine/Collider.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/PhysicsWorld.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace engine {

namespace {

// The bits of a float's magnitude: zero for a zero of either sign, above those of every finite
// value for an infinity or a NaN, and ordered as the magnitudes are.
constexpr std::uint32_t Magnitude(float value) { return std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu; }

// Largest magnitude of a coordinate, scale or offset for which a shape is worked out without
// the world axes: the products of such values stay far from overflowing a float.
constexpr std::uint32_t kBoundedBits = Magnitude(1e15f);
// Largest magnitude of a rotation's component for the same: a unit rotation's are at most 1.
constexpr std::uint32_t kBoundedTurnBits = Magnitude(1e3f);

// Bit for bit, so that the comparison is three plain ones: a kept value is only reused for
// the very settings it was found for.
bool SameBits(glm::vec3 a, glm::vec3 b) {
    return ((std::bit_cast<std::uint32_t>(a.x) ^ std::bit_cast<std::uint32_t>(b.x)) |
            (std::bit_cast<std::uint32_t>(a.y) ^ std::bit_cast<std::uint32_t>(b.y)) |
            (std::bit_cast<std::uint32_t>(a.z) ^ std::bit_cast<std::uint32_t>(b.z))) == 0;
}

}  // namespace

const Collider::Shape& Collider::worldShape() const {
    const Transform& t = transform();
    const std::uint64_t version = t.worldVersion();
    if (version == shapeVersion_ && center == shapeCenter_) {
        if (shapeSettings() == shapeSettings_) return shape_;
    } else if (shapeIsUpright_ && t.outerVersion() == shapeOuterVersion_ && SameBits(center, shapeCenter_) &&
               SameBits(shapeSettings(), shapeSettings_)) {
        // A walker that only stepped or turned: the same sizes around its new centre.
        // The upright frame was found at this outer version and centre by the last shape.
        glm::vec3 place;
        if (PlaceUpright(t, place)) {
            shape_.a = place - uprightHalf_;
            shape_.b = place + uprightHalf_;
            shapeVersion_ = version;
            return shape_;
        }
    }
    shapeIsUpright_ = false;
    shape_ = ComputeWorldShape();
    shapeVersion_ = version;
    shapeOuterVersion_ = t.outerVersion();
    shapeCenter_ = center;
    shapeSettings_ = shapeSettings();
    return shape_;
}

glm::vec3 Collider::worldCenter() const { return transform().TransformPoint(center); }

glm::vec3 Collider::boundsMin() const {
    const Shape& shape = worldShape();
    return glm::min(shape.a, shape.b) - glm::vec3(shape.radius);
}

glm::vec3 Collider::boundsMax() const {
    const Shape& shape = worldShape();
    return glm::max(shape.a, shape.b) + glm::vec3(shape.radius);
}

bool Collider::UprightCenter(glm::vec3& place) const {
    // The world matrix of an object whose parent only moves (or that has none) is its local
    // turn and scale, moved to its world place. A point on its y axis meets only the y column,
    // which a turn about y leaves (0, scale.y, 0); the other columns, finite, add zeros. A zero
    // of either sign added to a coordinate that is not zero leaves it as it is, so only zero
    // coordinates could differ in their sign, and those go to the transform.
    const Transform& t = transform();
    if (upright_.transform != &t || upright_.outerVersion != t.outerVersion() || !SameBits(upright_.center, center)) {
        t.position();  // brings the transform up to date before its outer version is read
        FindUprightFrame(t, upright_);
    }
    return PlaceUpright(t, place);
}

bool Collider::PlaceUpright(const Transform& t, glm::vec3& place) const {
    if (!upright_.possible) return false;
    const glm::vec3 origin = t.position();
    const glm::quat turn = t.localRotation();
    if ((Magnitude(turn.x) | Magnitude(turn.z)) != 0) return false;
    if (std::max(Magnitude(turn.w), Magnitude(turn.y)) > kBoundedTurnBits) return false;
    const float up = upright_.up;
    // Unsigned, a zero's magnitude less one is above every bound.
    const std::uint32_t height = up == 0.0f ? Magnitude(origin.y) - 1u : Magnitude(origin.y);
    if (std::max(std::max(Magnitude(origin.x) - 1u, Magnitude(origin.z) - 1u), height) >= kBoundedBits) return false;
    place = up == 0.0f ? origin : glm::vec3(origin.x, up + origin.y, origin.z);
    return true;
}

void Collider::FindUprightFrame(const Transform& t, UprightFrame& frame) const {
    // Asked of a transform whose world values are up to date, so any later change of its scale
    // or its parent moves the outer version on.
    frame.transform = &t;
    frame.outerVersion = t.outerVersion();
    frame.center = center;
    const glm::vec3 scale = t.localScale();
    const std::uint32_t largestSize =
        std::max(std::max(Magnitude(scale.x), Magnitude(scale.y)), std::max(Magnitude(scale.z), Magnitude(center.y)));
    frame.possible = (Magnitude(center.x) | Magnitude(center.z)) == 0 &&
                     (t.parent() == nullptr || ParentIsLevel(*t.parent())) && largestSize <= kBoundedBits;
    frame.up = scale.y * center.y;
}

bool Collider::ParentIsLevel(const Transform& parent) const {
    const std::uint64_t version = parent.worldVersion();
    const std::uint64_t hierarchy = gameObject().scene().hierarchyVersion();
    if (&parent != checkedParent_ || version != checkedParentVersion_ || hierarchy != checkedHierarchyVersion_) {
        // Its matrix is made of its place alone, and its turn, about y if any, is finite: a
        // child turned about y alone is turned about y in the world too.
        const glm::mat4& m = parent.localToWorld();
        const glm::quat turn = parent.rotation();
        parentIsLevel_ = m[0] == glm::vec4(1.0f, 0.0f, 0.0f, 0.0f) && m[1] == glm::vec4(0.0f, 1.0f, 0.0f, 0.0f) &&
                         m[2] == glm::vec4(0.0f, 0.0f, 1.0f, 0.0f) && (Magnitude(turn.x) | Magnitude(turn.z)) == 0 &&
                         Magnitude(turn.w) <= kBoundedTurnBits && Magnitude(turn.y) <= kBoundedTurnBits;
        checkedParent_ = &parent;
        checkedParentVersion_ = version;
        checkedHierarchyVersion_ = hierarchy;
    }
    return parentIsLevel_;
}

void Collider::OnAttached() { scene().physics().AddCollider(*this); }

void Collider::OnDetaching() { scene().physics().RemoveCollider(*this); }

void Collider::OnEnabledChanged(bool /*enabled*/) { scene().physics().RestartCollider(*this); }

void Collider::OnActivationChanged(bool active) { scene().physics().ActivationChanged(*this, active); }

}  // namespace engine
