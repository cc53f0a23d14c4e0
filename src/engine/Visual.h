#pragma once
// What an object of the battle field looks like: a key naming its model (content/visuals.json
// gives the keys) and a tint multiplied into the model's colours. The front end draws one
// model instance per active Visual at its object's world transform, posed by the animator the
// scene builder named (the object's own or an ancestor's). It holds no mesh and draws nothing;
// the key is the whole contract between the game and the renderer.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Animator;

class Visual : public Cloneable<Visual> {
public:
    Visual() = default;
    Visual(std::string_view key, glm::vec4 tint) : key_(key), tint_(tint) {}

    const std::string& key() const { return key_; }
    void SetKey(std::string_view key) { key_.assign(key); }
    glm::vec4 tint() const { return tint_; }
    void SetTint(glm::vec4 tint) { tint_ = tint; }

    // The animator whose state and clip time pose the model, or null for a still model.
    const Animator* animator() const { return animator_; }
    void SetAnimator(const Animator* animator) { animator_ = animator; }

    void RemapReferences(const CloneMap& map) override { animator_ = map.Map(animator_); }

protected:
    void OnAttached() override;
    void OnDetaching() override;

private:
    std::string key_;
    glm::vec4 tint_{1.0f};
    const Animator* animator_ = nullptr;
};

}  // namespace engine
