#pragma once
// Stacks a UI node's active children from the top down in their sibling order, a fixed pitch
// apart, so moving a child to the front or the back of its siblings moves it on screen. It
// places the children's centres and keeps their sizes and horizontal places; inactive children
// take no place. It runs after the frame's animation, before drawing.

#include "engine/Behaviour.h"

namespace engine {

class VerticalLayout : public Cloneable<VerticalLayout, Behaviour> {
public:
    float pitch = 72.0f;   // pixels from one child's centre to the next
    float top = 0.0f;      // pixels from the node's top edge down to the first child's top

    void LateUpdate() override { Arrange(); }
    // Places the children now (the builder calls it once so the first picture is right).
    void Arrange();
};

}  // namespace engine
