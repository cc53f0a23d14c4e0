#pragma once
// A UI picture: the name of its sprite, its colour and how much of it is shown. A filled image
// shows the fraction fillAmount of the sprite, cut from the left (horizontal), from the bottom
// (vertical) or swept clockwise around its centre from straight up (radial); health bars and
// cooldowns use it. A whole (unfilled) image can be
// finished as a panel: rounded corners, a border inside its edge and a soft shadow under it.
// A visible image stops presses from reaching what lies under it unless it is marked as not
// blocking (a decoration, a backdrop). Finding and drawing the sprite is the front end's job.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/Graphic.h"

namespace engine {

class Image : public Cloneable<Image, Graphic> {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial };

    // How a whole image's rectangle is finished. Sizes in pixels of the reference screen.
    struct Finish {
        float cornerRadius = 0.0f;     // held to half the rectangle's shorter side
        float borderWidth = 0.0f;      // drawn inside the rectangle's edge
        glm::vec4 borderColor{0.0f};
        float shadowSize = 0.0f;       // how far the shadow fades out beyond the rectangle
        glm::vec2 shadowOffset{0.0f};  // of the shadow from the rectangle, +y up
        glm::vec4 shadowColor{0.0f};   // at the rectangle's edge, fading to nothing
    };

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string_view name) { sprite_.assign(name); }

    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    // 0 shows nothing, 1 the whole sprite; values outside are clamped (not a number gives 0).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    const Finish& finish() const { return finish_; }
    void SetFinish(const Finish& finish) { finish_ = finish; }

    bool blocksPresses() const { return blocksPresses_; }
    void SetBlocksPresses(bool blocks) { blocksPresses_ = blocks; }

private:
    std::string sprite_;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1.0f;
    Finish finish_;
    bool blocksPresses_ = true;
};

}  // namespace engine
