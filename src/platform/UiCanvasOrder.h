#pragma once
// The order the UI's canvases are layered in: only canvases that are drawn (enabled, on an
// active object), lower sort orders first, canvases of equal order in the order they were
// created. The draw list walks it forwards and hit testing backwards, so what is drawn on top
// is what a press reaches first. It knows nothing of the elements under a canvas beyond which
// objects start a canvas of their own.

#include <vector>

namespace engine {
class Canvas;
class GameObject;
class Scene;
}  // namespace engine

namespace platform {

class UiCanvasOrder {
public:
    // Fills `out` (cleared first; no allocation once it has room) bottom layer first.
    static void Collect(const engine::Scene& scene, std::vector<engine::Canvas*>& out);
    // The object carries a canvas of its own: its subtree is a layer of its own, drawn in that
    // canvas's place, not as part of the canvas above it.
    static bool StartsLayer(const engine::GameObject& object);
};

}  // namespace platform
