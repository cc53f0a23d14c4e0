#pragma once
// The frame's user interface as plain data, read from the scene once per frame and handed to
// UiRenderer: one item per visible image and label, in the order they are drawn, with
// rectangles in logical pixels (origin bottom left of the 1280×720 screen). It never touches
// GL, so what the player would see is tested as text (Dump). Storage is kept from frame to
// frame: a steady frame allocates nothing except for strings longer than their slot held (a
// text field's text is copied each frame: more than a few characters of it allocate).
//
// Two controls are drawn as the player knows them rather than as their images: an active
// on-screen stick is a translucent round base with a ring and a knob pushed off its centre by
// the stick's deflection; a text field shows its text (the mask for a password) or, empty and
// not composing, its placeholder dimmed, and while it has the focus the input method's
// composition (underlined) after the text unless the field is full, and a caret blinking with
// the frames drawn.
//
// A button's image is tinted by the button's state: hovered or pressed as the pointer stands
// (SetPointerLooks), disabled when it cannot react; the tint's alpha dims its labels too. An
// image keeps its finish (rounded corners, border, shadow) for the renderer.
//
// Order: canvases that are drawn, by sort order (ties: the one created first goes under);
// within a canvas, objects depth first in child order, an object's image under its own label.
// An inactive object hides its subtree; an object carrying a canvas of its own is that
// canvas's layer, not part of its parent's. Whatever lies under a scroll view is clipped to the
// view's rectangle (to the overlap of nested views): each such item carries the clip, and an
// item wholly outside it is left out. Damage numbers belong to the battle field: they form the
// first layer, over the 3D picture and under every canvas, so a popup always covers them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class InputField;
class Scene;
class Text;
class VirtualJoystick;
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

    // How the on-screen stick looks. The base fills the stick's rectangle (its smaller side);
    // the knob's radius is a fraction of the base's.
    static constexpr glm::vec4 kStickBaseColor{1.0f, 1.0f, 1.0f, 0.16f};
    static constexpr glm::vec4 kStickRingColor{1.0f, 1.0f, 1.0f, 0.55f};
    static constexpr glm::vec4 kStickKnobColor{0.92f, 0.94f, 0.97f, 0.9f};
    static constexpr float kStickRingWidth = 5.0f;    // logical pixels
    static constexpr float kStickKnobRadius = 0.42f;  // of the base's radius

    // How a text field writes when the scene gave it no label of its own.
    static constexpr float kFieldTextSize = 24.0f;    // points
    static constexpr float kFieldPadding = 12.0f;     // logical pixels left and right of the text
    static constexpr glm::vec4 kFieldTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kPlaceholderDimming = 0.5f;  // the placeholder's alpha, as a fraction of the text's
    // Drawn frames the caret is shown, then as many hidden: 0.5 s each at 60 fps.
    static constexpr int kCaretBlinkFrames = 30;

    struct Item {
        enum class Kind { Image, Text, Disc };
        Kind kind = Kind::Image;
        engine::RectTransform::Rect rect;
        glm::vec4 color{1.0f};
        // Images.
        engine::Image::FillMethod fill = engine::Image::FillMethod::None;
        float fillAmount = 1.0f;
        engine::Image::Finish finish;
        // Labels: size in points, scaled with the element.
        std::string text;
        float fontSize = 14.0f;
        bool bold = false;
        engine::Text::Alignment alignment = engine::Text::Alignment::UpperLeft;
        glm::vec4 outline{0.0f};  // alpha 0: none
        // Text fields: the last bytes of the text are the input method's composition (drawn
        // underlined); the caret is drawn after the text, or before a placeholder.
        std::size_t composingBytes = 0;
        bool caret = false;
        bool placeholder = false;
        // Discs: centred in the rect, as wide as its smaller side; a ring of this width (logical
        // pixels) inside that edge, or solid when 0.
        float ringWidth = 0.0f;
        // Drawn only inside `clip` (logical pixels) when `clipped`: the item lies under a scroll view.
        bool clipped = false;
        engine::RectTransform::Rect clip;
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

    // The text field that has the focus (or null) and what the input method is composing for
    // it, for the next Capture. The field is only compared with the scene's fields, never read.
    void SetTextInput(const engine::InputField* focused, std::string_view composition);
    // The button under the mouse and the one held down, for the next Capture (either may be
    // null). Compared with the scene's buttons, never read.
    void SetPointerLooks(const engine::Button* hovered, const engine::Button* pressed);

    // Reads the scene's UI for this frame, replacing the previous capture. Each capture is a
    // drawn frame for the caret's blinking.
    void Capture(const engine::Scene& scene);

    int size() const { return count_; }
    const Item& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
    int layerCount() const { return layerCount_; }
    const Layer& layer(int index) const { return layers_[static_cast<std::size_t>(index)]; }

    // One line per layer and per item, in drawing order.
    std::string Dump() const;

private:
    void Walk(const engine::GameObject& object);
    void AddStick(const engine::VirtualJoystick& stick, const engine::RectTransform::Rect& rect);
    void AddDisc(const engine::RectTransform::Rect& square, glm::vec4 color, float ringWidth, std::string_view name);
    // The field's text in `rect`, written in the style of `label` (the field's own label) or
    // in the default style when it has none.
    void AddFieldText(const engine::InputField& field, const engine::RectTransform::Rect& rect,
                      const engine::Text* label, float scale, std::string_view name);
    // The label the field writes its text with: the Text of its first child that has one.
    static const engine::Text* FieldLabel(const engine::GameObject& fieldObject);
    bool CaretShown(const engine::InputField& field);
    void AddFloatingTexts(const engine::Scene& scene);
    // The next item, carrying the clip in force.
    Item& NextItem();
    void OpenLayer(std::string_view name, int sortOrder);
    void CloseLayer();

    std::vector<Item> items_;
    int count_ = 0;
    std::vector<Layer> layers_;
    int layerCount_ = 0;
    std::vector<engine::Canvas*> canvases_;
    // The clip of the scroll views around the object being walked.
    bool clipped_ = false;
    engine::RectTransform::Rect clip_;
    // The alpha of the state of the button around the object being walked.
    float buttonAlpha_ = 1.0f;
    const engine::Button* hovered_ = nullptr;
    const engine::Button* pressed_ = nullptr;

    const engine::InputField* focused_ = nullptr;
    std::string composition_;
    std::uint64_t frame_ = 0;  // captures so far
    // The caret starts its blink shown whenever the focus, the text or the composition changes.
    const engine::InputField* blinkField_ = nullptr;
    std::size_t blinkTextBytes_ = 0;
    std::string blinkComposition_;
    std::uint64_t blinkStart_ = 0;
};

}  // namespace platform
