#pragma once
// An on-screen stick: the UI element whose rectangle a thumb drags in to steer. A drag that
// starts inside it sets the named joystick axes of Input from the thumb's offset from the
// rectangle's centre, a full deflection at the rectangle's edge. It holds only the axis name and
// the drag's state for drawing; reading touches is the front end's job.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class VirtualJoystick : public Cloneable<VirtualJoystick> {
public:
    const std::string& axis() const { return axis_; }
    void SetAxis(std::string_view name) { axis_.assign(name); }

    // The deflection being shown, each axis -1 .. 1 (0, 0 at rest).
    glm::vec2 deflection() const { return deflection_; }
    void SetDeflection(glm::vec2 deflection) { deflection_ = deflection; }

private:
    std::string axis_ = "Move";
    glm::vec2 deflection_{0.0f};
};

}  // namespace engine
