#pragma once
// Which button a press at a logical point (origin bottom left of the 1280×720 screen) lands
// on. It looks from the top of the picture down, in the reverse of the draw order: drawn
// canvases from the highest sort order (of equal orders, the one created last), and within a
// canvas the element drawn last first (later siblings before earlier ones, children before
// their parent). Inactive objects and their subtrees are not there, nor is a scroll view's
// content outside the view's rectangle.
//
// The first of these under the point decides:
// - a button whose rectangle holds the point: the press is its when it can react
//   (interactable and enabled); a button that cannot react swallows the press, as the greyed
//   control the player sees would;
// - a visible image (alpha above 0, enabled) that is not part of a button and not marked as
//   letting presses through: a panel blocks presses to whatever lies under it, on lower
//   canvases and earlier siblings alike.
// The images and labels inside a button's subtree are part of it and never block it; labels
// never block at all. Telling a press from a drag (press and release on the same button) is
// the caller's business, and so is what a wheel or a drag over the element that decides does.

#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Button;
class Canvas;
class GameObject;
class Scene;
}  // namespace engine

namespace platform {

class UiHitTest {
public:
    // The button the press reaches, or null.
    engine::Button* ButtonAt(const engine::Scene& scene, glm::vec2 logicalPoint);
    // The element that decides a press at the point: a button (whether or not it can react) or
    // the panel that blocks it; null when nothing there takes presses.
    const engine::GameObject* TopmostAt(const engine::Scene& scene, glm::vec2 logicalPoint);

private:
    enum class Outcome { Continue, Blocked, Hit };
    Outcome Visit(const engine::GameObject& object, glm::vec2 point, bool insideButton);

    std::vector<engine::Canvas*> canvases_;
    engine::Button* hit_ = nullptr;
    const engine::GameObject* decider_ = nullptr;
};

}  // namespace platform
