#pragma once
// The frame's user interface as plain data, read from the scene once per frame and handed to
// UiRenderer: one item per visible image and label, in the order they are drawn, with
// rectangles in logical pixels (origin bottom left of the 1280×720 screen). It never touches
// GL, so what the player would see is tested as text (Dump). Storage is kept from frame to
// frame: a steady frame allocates nothing except for strings longer than their slot held.
//
// Order: canvases that are drawn, by sort order (ties: the one created first goes under);
// within a canvas, objects depth first in child order, an object's image under its own label.
// An inactive object hides its subtree; an object carrying a canvas of its own is that
// canvas's layer, not part of its parent's. Damage numbers form a layer of their own, right
// after the lowest canvas that is drawn (the battle canvas while fighting: over the field's
// bars and panels, under the controls and the popups of higher canvases), or alone when no
// canvas is drawn.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace engine {
class Canvas;
class GameObject;
class Scene;
}  // namespace engine

namespace platform {

class UiDrawList {
public:
    // How a damage number looks, by its style key.
    static constexpr float kDamageTextSize = 30.0f;        // points
    static constexpr float kCriticalTextSize = 40.0f;      // points
    static constexpr glm::vec4 kDamageTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kCriticalTextColor{1.0f, 0.72f, 0.12f, 1.0f};
    static constexpr glm::vec4 kCriticalOutlineColor{0.30f, 0.08f, 0.0f, 1.0f};
    static constexpr glm::vec2 kDamageTextBox{320.0f, 80.0f};  // logical pixels, centred on the number's point

    struct Item {
        enum class Kind { Image, Text };
        Kind kind = Kind::Image;
        engine::RectTransform::Rect rect;
        glm::vec4 color{1.0f};
        // Images.
        engine::Image::FillMethod fill = engine::Image::FillMethod::None;
        float fillAmount = 1.0f;
        // Labels: size in points, scaled with the element.
        std::string text;
        float fontSize = 14.0f;
        bool bold = false;
        engine::Text::Alignment alignment = engine::Text::Alignment::UpperLeft;
        glm::vec4 outline{0.0f};  // alpha 0: none
        // The object it came from ("" for a damage number), for dumps.
        std::string name;
    };

    // A canvas (or the damage numbers) and its items [first, first + count).
    struct Layer {
        std::string name;
        int sortOrder = 0;
        int first = 0;
        int count = 0;
    };

    // Reads the scene's UI for this frame, replacing the previous capture.
    void Capture(const engine::Scene& scene);

    int size() const { return count_; }
    const Item& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
    int layerCount() const { return layerCount_; }
    const Layer& layer(int index) const { return layers_[static_cast<std::size_t>(index)]; }

    // One line per layer and per item, in drawing order.
    std::string Dump() const;

private:
    void Walk(const engine::GameObject& object);
    void AddFloatingTexts(const engine::Scene& scene);
    Item& NextItem();
    void OpenLayer(std::string_view name, int sortOrder);
    void CloseLayer();

    std::vector<Item> items_;
    int count_ = 0;
    std::vector<Layer> layers_;
    int layerCount_ = 0;
    std::vector<engine::Canvas*> canvases_;
};

}  // namespace platform
