#pragma once
// A UI picture: the name of its sprite, its colour and how much of it is shown. A filled image
// shows the fraction fillAmount of the sprite, cut from the left (horizontal) or swept around
// its centre (radial); health bars and cooldowns use it. Finding and drawing the sprite is the
// front end's job.

#include <string>
#include <string_view>

#include "engine/Graphic.h"

namespace engine {

class Image : public Cloneable<Image, Graphic> {
public:
    enum class FillMethod { None, Horizontal, Radial };

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string_view name) { sprite_.assign(name); }

    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    // 0 shows nothing, 1 the whole sprite; values outside are clamped (not a number gives 0).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

private:
    std::string sprite_;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
