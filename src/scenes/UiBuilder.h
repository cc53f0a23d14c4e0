#pragma once
// Small helpers that lay out UI objects the way a scene editor would: a node with a rectangle,
// a label, an image, a button with its caption. Positions are in pixels of the 1280 x 720
// reference screen, relative to the anchors. Labels, buttons, base screens, popups and the
// toast take their look from UiTheme. It only builds; the managers own the behaviour.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scenes/UiTheme.h"

namespace engine {
class GameObject;
class Scene;
class Text;
}  // namespace engine
class WarningManager;

class UiBuilder {
public:
    explicit UiBuilder(engine::Scene& scene) : scene_(&scene) {}

    // A canvas object covering the screen.
    engine::GameObject& Canvas(const std::string& name, int sortOrder);
    // An empty node anchored at `anchor` (0..1 of the parent), its centre `position` pixels away.
    engine::GameObject& Node(const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                             glm::vec2 position, glm::vec2 size);
    // A node with a background image of the given colour.
    engine::GameObject& Panel(const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                              glm::vec2 position, glm::vec2 size, glm::vec4 color);
    // A node with a background of one of the theme's surfaces.
    engine::GameObject& Panel(const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                              glm::vec2 position, glm::vec2 size, const UiTheme::Surface& surface);

    // A base screen's size (BaseScreen), in pixels.
    static constexpr glm::vec2 kBaseScreenSize{1100.0f, 560.0f};
    // The anchor at a parent's top-left corner, from which TopLeftLabel and the screens measure.
    static constexpr glm::vec2 kTopLeft{0.0f, 1.0f};

    // A centred label in the theme's text colour.
    engine::Text& Label(const std::string& name, engine::GameObject& parent, const std::string& text,
                        glm::vec2 anchor, glm::vec2 position, glm::vec2 size, int fontSize);
    // A label whose box spans `x` to `x + width` from the parent's left edge and is centred
    // `fromTop` pixels below its top edge.
    engine::Text& TopLeftLabel(const std::string& name, engine::GameObject& parent, const std::string& text, float x,
                               float width, float fromTop, float height, int fontSize);
    // A button: a panel with a centred caption; the handler runs on a click.
    engine::GameObject& Button(const std::string& name, engine::GameObject& parent, const std::string& caption,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                               std::function<void()> onClick);

    // A screen of the base: a panel with its title and a close button (which plays the click
    // and hides it), hidden until its menu button opens it. It leaves the growth menu on the
    // right and the stage bar at the bottom uncovered, and lies over everything else of the base.
    // Its parts are named `name` + "Title" and `name` + "Close".
    engine::GameObject& BaseScreen(const std::string& name, engine::GameObject& canvas, const std::string& title);
    // Marks a popup of the base (a base screen is marked already) to be drawn over the base's
    // own controls, whatever was built after it.
    void RaiseOverTheBase(engine::GameObject& popup) { raised_.push_back(&popup); }
    // Moves every marked popup, in the order marked, to the end of its parent's children, so each
    // is drawn after (over) the base's menus and presses on it never reach a control under it.
    // Called once the base is built.
    void RaisePopups();

    // The warning toast at the top of `canvas`, bound to `warnings` (hidden until a message).
    void WarningToast(engine::GameObject& canvas, WarningManager& warnings);

private:
    engine::Scene* scene_;
    std::vector<engine::GameObject*> raised_;
};
