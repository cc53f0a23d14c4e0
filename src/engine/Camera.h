#pragma once
// A camera looking along its object's +z axis with y up, as every object of the game faces. It
// gives the view and perspective matrices the front end draws with (clip space as OpenGL takes
// it, depth -1 at the near plane and 1 at the far plane) and maps world points to screen
// pixels for UI that follows the battle field. The first camera attached to a scene becomes its
// main camera; a disabled camera draws nothing but still maps points.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Camera : public Cloneable<Camera> {
public:
    // The main camera of the current scene, or null.
    static Camera* main();

    // Vertical field of view in degrees.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    // Distances of the clipping planes in front of the camera, in world units.
    float nearClip() const { return nearClip_; }
    float farClip() const { return farClip_; }
    void SetNearClip(float distance) { nearClip_ = distance; }
    void SetFarClip(float distance) { farClip_ = distance; }
    // Width over height of the current screen (1 for a screen without height).
    float aspect() const;

    // Both matrices are kept from the last time they were asked for and worked out again only
    // after the camera moved or a setting changed (every health bar maps its point each frame).
    const glm::mat4& projection() const;
    // World to camera space (x right, y up, z forward) from the object's world position and
    // rotation; the object's scale plays no part.
    const glm::mat4& view() const;

    // x and y in screen pixels, origin at the bottom left; z is the distance in front of the
    // camera, negative for a point behind it (whose x and y are then mirrored, so check z).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

protected:
    void OnAttached() override;

private:
    float fieldOfView_ = 60.0f;
    float nearClip_ = 0.3f;
    float farClip_ = 1000.0f;
    // The matrices and what they were made from; a copied camera works its own out.
    struct Kept {
        glm::mat4 view{1.0f};
        std::uint64_t viewVersion = 0;  // the transform's world version; 0 for none yet
        glm::mat4 projection{1.0f};
        float fieldOfView = 0.0f;
        float nearClip = 0.0f;
        float farClip = 0.0f;
        float aspect = 0.0f;
        bool projectionMade = false;

        Kept() = default;
        Kept(const Kept&) {}
        Kept& operator=(const Kept&) {
            viewVersion = 0;
            projectionMade = false;
            return *this;
        }
    };
    mutable Kept kept_;
};

}  // namespace engine
