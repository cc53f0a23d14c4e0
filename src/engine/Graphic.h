#pragma once
// Base of the UI elements that show something in a colour: texts and images. It holds the
// colour (RGBA, each 0 to 1) that the front end tints the element with and that colour fades
// animate.

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Graphic : public Component {
public:
    glm::vec4 color() const { return color_; }
    void SetColor(glm::vec4 color) { color_ = color; }

protected:
    Graphic() = default;
    Graphic(const Graphic& other) = default;
    Graphic& operator=(const Graphic& other) = default;

private:
    glm::vec4 color_{1.0f};
};

}  // namespace engine
