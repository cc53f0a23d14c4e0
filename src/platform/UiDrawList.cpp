/*
 * Turns the scene's interface into a flat array of items grouped into layers, rebuilt by each
 * Capture. Capture resets the counters, collects the canvases, adds the floating numbers as the
 * first layer, then walks each canvas depth first, appending as it goes, so array order is drawing
 * order. Walk keeps the clip and button alpha in members that it saves on entry and restores on
 * leaving. Focus, composition and pointer looks are set beforehand and stay in force until set
 * again. Slots are reused, so only entries below the two counters belong to the current frame.
 */
#include "platform/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FloatingText.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/VirtualJoystick.h"
#include "platform/UiCanvasOrder.h"

namespace platform {

namespace {

constexpr std::string_view kCriticalStyle = "critical";
constexpr std::string_view kFloatingLayerName = "damage numbers";
constexpr char kPasswordMask = '*';  // one per character, as InputField::displayText masks

// Code points of UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t CharacterCount(std::string_view utf8) {
    // Continuation bytes have the top bits 10. In "é", stored as C3 A9, only C3 passes, so its two
    // bytes count as one character.
    const auto starts = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u; };
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), starts));
}

const char* FillName(engine::Image::FillMethod fill) {
    switch (fill) {
        case engine::Image::FillMethod::Horizontal: return "horizontal";
        case engine::Image::FillMethod::Vertical: return "vertical";
        case engine::Image::FillMethod::Radial: return "radial";
        case engine::Image::FillMethod::None: break;
    }
    return "none";
}

// The table is indexed by the enum's numeric value, so its names must stay in the order of the
// enumerators.
const char* AlignmentName(engine::Text::Alignment alignment) {
    static constexpr const char* kNames[] = {"upper-left",  "upper-center",  "upper-right",
                                             "middle-left", "middle-center", "middle-right",
                                             "lower-left",  "lower-center",  "lower-right"};
    return kNames[static_cast<int>(alignment)];
}

// snprintf returns the length the full text would have had, so it is capped at the 255 characters
// the buffer can hold; longer output is cut and a negative result appends nothing. Text of
// unbounded length should be appended to the string directly, as Dump does with labels.
void AppendFormat(std::string& out, const char* format, auto... values) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a row ending
// at y = 100 is left out of a window starting at 100.
bool Overlaps(const engine::RectTransform::Rect& a, const engine::RectTransform::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

// Hands out a slot that may still hold an item of an earlier frame, so whatever a caller may leave
// unset is reset here; a new optional field needs a line here too. Kind, rectangle and colour are
// not reset and must be set by every caller, as must font size and alignment for text. Clearing
// the strings keeps their storage. The reference holds only until the next call, which may grow
// the vector and move the items.
UiDrawList::Item& UiDrawList::NextItem() {
    if (static_cast<std::size_t>(count_) == items_.size()) items_.emplace_back();
    Item& item = items_[static_cast<std::size_t>(count_++)];
    item.fill = engine::Image::FillMethod::None;
    item.fillAmount = 1.0f;
    item.finish = engine::Image::Finish{};
    item.text.clear();
    item.bold = false;
    item.outline = glm::vec4(0.0f);
    item.composingBytes = 0;
    item.caret = false;
    item.placeholder = false;
    item.ringWidth = 0.0f;
    item.clipped = clipped_;
    item.clip = clip_;
    item.name.clear();
    return item;
}

// Layers are flat: close one before opening the next, since CloseLayer works on the last one
// opened and counts every item added since.
void UiDrawList::OpenLayer(std::string_view name, int sortOrder) {
    if (static_cast<std::size_t>(layerCount_) == layers_.size()) layers_.emplace_back();
    Layer& layer = layers_[static_cast<std::size_t>(layerCount_++)];
    layer.name.assign(name);
    layer.sortOrder = sortOrder;
    layer.first = count_;
    layer.count = 0;
}

void UiDrawList::CloseLayer() {
    Layer& layer = layers_[static_cast<std::size_t>(layerCount_ - 1)];
    layer.count = count_ - layer.first;
}

// The composition is copied, so the view need only live for this call, while the field's pointer
// is kept for comparison.
void UiDrawList::SetTextInput(const engine::InputField* focused, std::string_view composition) {
    focused_ = focused;
    composition_.assign(composition);
}

void UiDrawList::SetPointerLooks(const engine::Button* hovered, const engine::Button* pressed) {
    hovered_ = hovered;
    pressed_ = pressed;
}

void UiDrawList::Capture(const engine::Scene& scene) {
    ++frame_;
    count_ = 0;
    layerCount_ = 0;
    clipped_ = false;
    buttonAlpha_ = 1.0f;
    // This must come before the floating texts, which take their layer's sort order from the
    // lowest canvas collected.
    UiCanvasOrder::Collect(scene, canvases_);
    AddFloatingTexts(scene);
    for (const engine::Canvas* canvas : canvases_) {
        OpenLayer(canvas->gameObject().name(), canvas->sortOrder());
        Walk(canvas->gameObject());
        CloseLayer();
    }
}

// Adds the object's own items first and then its children's, so children are drawn over their
// parent. An object without a rectangle, or one outside the clip, adds nothing itself but its
// children are still visited, because they may lie elsewhere.
void UiDrawList::Walk(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) return;
    const auto* rect = object.GetComponent<engine::RectTransform>();
    const bool clippedBefore = clipped_;
    const engine::RectTransform::Rect clipBefore = clip_;
    const float buttonAlphaBefore = buttonAlpha_;
    glm::vec4 tint(1.0f);
    if (const auto* button = object.GetComponent<engine::Button>()) {
        // Pressed is tested first, so a button that is both held and under the pointer looks
        // pressed.
        const engine::Button::State state = button == pressed_   ? engine::Button::State::Pressed
                                            : button == hovered_ ? engine::Button::State::Hovered
                                                                 : engine::Button::State::Normal;
        tint = button->Tint(state);
        // Multiplied rather than assigned, so nested buttons dim together: 0.5 inside 0.5 leaves
        // 0.25 for what lies within.
        buttonAlpha_ *= std::clamp(tint.a, 0.0f, 1.0f);
    }
    if (rect != nullptr && (!clipped_ || Overlaps(rect->screenRect(), clip_))) {
        // The absolute value keeps a mirrored element from giving a negative font size; a 20 point
        // label at scale -0.5 is written at 10.
        const float scale = std::abs(object.transform().lossyScale().y);
        const auto* stick = object.GetComponent<engine::VirtualJoystick>();
        const auto* image = object.GetComponent<engine::Image>();
        // An active stick takes the place of the object's image; a disabled one lets the image
        // show as usual.
        if (stick != nullptr && stick->isActiveAndEnabled()) {
            AddStick(*stick, rect->screenRect());
        } else if (image != nullptr && image->enabled() && image->color().a > 0.0f) {
            Item& item = NextItem();
            item.kind = Item::Kind::Image;
            item.rect = rect->screenRect();
            item.color = glm::min(image->color() * tint, glm::vec4(1.0f));
            // Replaces the alpha from the line above, because buttonAlpha_ already holds this
            // button's tint as well as that of any button around it. An image of alpha 0.8 on a
            // button tinted to 0.5 gets 0.4.
            item.color.a = std::min(image->color().a * buttonAlpha_, 1.0f);
            item.fill = image->fillMethod();
            item.fillAmount = image->fillAmount();
            item.finish = image->finish();
            item.name.assign(object.name());
        }
        const auto* label = object.GetComponent<engine::Text>();
        const engine::Transform* parent = object.transform().parent();
        const engine::InputField* labelledField =
            parent != nullptr ? parent->gameObject().GetComponent<engine::InputField>() : nullptr;
        // A label that its parent field writes with is drawn here, at its own place in the order,
        // with the field's content instead of its own text. Another text child of the same field
        // falls through to the ordinary branch.
        if (labelledField != nullptr && label != nullptr && FieldLabel(parent->gameObject()) == label) {
            if (label->enabled()) AddFieldText(*labelledField, rect->screenRect(), label, scale, object.name());
        } else if (label != nullptr && label->enabled() && label->color().a > 0.0f && !label->text().empty()) {
            Item& item = NextItem();
            item.kind = Item::Kind::Text;
            item.rect = rect->screenRect();
            item.color = label->color();
            // Labels take only the alpha of the button's tint; their red, green and blue stay as
            // the label has them.
            item.color.a *= buttonAlpha_;
            item.text.assign(label->text());
            item.fontSize = static_cast<float>(label->fontSize()) * scale;
            item.bold = label->fontStyle() == engine::Text::FontStyle::Bold;
            item.alignment = label->alignment();
            item.name.assign(object.name());
        }
        const auto* field = object.GetComponent<engine::InputField>();
        // Only a field without a label is written from its own object, or its text would appear
        // twice. The padding narrows the box on both sides: a field 300 wide leaves 276 for the
        // text.
        if (field != nullptr && FieldLabel(object) == nullptr) {
            engine::RectTransform::Rect box = rect->screenRect();
            box.min.x += kFieldPadding;
            box.max.x -= kFieldPadding;
            AddFieldText(*field, box, nullptr, scale, object.name());
        }
    }
    const auto* view = object.GetComponent<engine::ScrollView>();
    // The clip is set after the view's own items were added, so a view's background is not cut by
    // its own window, only by those of the views around it.
    if (view != nullptr && rect != nullptr && view->enabled()) {
        const engine::RectTransform::Rect window = rect->screenRect();
        clip_ = clipped_ ? engine::RectTransform::Rect{glm::max(clip_.min, window.min), glm::min(clip_.max, window.max)}
                         : window;
        clipped_ = true;
    }
    for (const engine::Transform* child : object.transform().children()) {
        const engine::GameObject& childObject = child->gameObject();
        // A child with its own canvas gets its turn from Capture's list; walking it here too would
        // draw it twice and in the wrong layer.
        if (!UiCanvasOrder::StartsLayer(childObject)) Walk(childObject);
    }
    // Without this the clip and dimming of this subtree would leak into the siblings walked next.
    clipped_ = clippedBefore;
    clip_ = clipBefore;
    buttonAlpha_ = buttonAlphaBefore;
}

void UiDrawList::AddDisc(const engine::RectTransform::Rect& square, glm::vec4 color, float ringWidth,
                         std::string_view name) {
    Item& item = NextItem();
    item.kind = Item::Kind::Disc;
    item.rect = square;
    item.color = color;
    item.ringWidth = ringWidth;
    item.name.assign(name);
}

// The order of the three discs is the order of painting: base, ring over it, knob on top. For a
// rectangle of 200 by 160 the radius is 80 and the knob's 33.6; a deflection of (1, 0) moves the
// knob's centre 80 to the right, onto the rim, so half of the knob stands outside the base.
void UiDrawList::AddStick(const engine::VirtualJoystick& stick, const engine::RectTransform::Rect& rect) {
    const std::string_view name = stick.gameObject().name();
    const glm::vec2 centre = rect.center();
    const float radius = 0.5f * std::min(rect.size().x, rect.size().y);
    const engine::RectTransform::Rect base{centre - radius, centre + radius};
    AddDisc(base, kStickBaseColor, 0.0f, name);
    AddDisc(base, kStickRingColor, kStickRingWidth, name);
    const glm::vec2 knobCentre = centre + stick.deflection() * radius;
    const float knobRadius = radius * kStickKnobRadius;
    AddDisc({knobCentre - knobRadius, knobCentre + knobRadius}, kStickKnobColor, 0.0f, name);
}

// Looks at direct children only and does not ask whether the label is enabled. A disabled label
// therefore still counts as the field's, and the default style does not step in for it.
const engine::Text* UiDrawList::FieldLabel(const engine::GameObject& fieldObject) {
    for (const engine::Transform* child : fieldObject.transform().children()) {
        if (const auto* label = child->gameObject().GetComponent<engine::Text>()) return label;
    }
    return nullptr;
}

void UiDrawList::AddFieldText(const engine::InputField& field, const engine::RectTransform::Rect& rect,
                              const engine::Text* label, float scale, std::string_view name) {
    const glm::vec4 color = label != nullptr ? label->color() : kFieldTextColor;
    if (color.a <= 0.0f) return;
    const bool focused = &field == focused_;
    // A full field would refuse the syllable being composed, so it is not shown as if it fitted.
    const bool room = field.characterLimit() == 0 || field.length() < field.characterLimit();
    // Both branches are made views so that the choice copies no string; the view points into
    // composition_, which does not change during this call.
    const std::string_view composition = focused && room ? std::string_view(composition_) : std::string_view();
    // CaretShown must run for the focused field alone, because it records the field it is asked
    // about; a call for another one would restart the blink.
    const bool caret = focused && CaretShown(field);
    std::string shown = field.displayText();
    const bool placeholder = shown.empty() && composition.empty();
    const std::size_t shownBytes = shown.size();
    // An empty field without a placeholder still needs an item while its caret shows, since the
    // caret is carried by the item.
    if (placeholder && field.placeholder().empty() && !caret) return;

    Item& item = NextItem();
    item.kind = Item::Kind::Text;
    item.rect = rect;
    if (placeholder) {
        item.text.assign(field.placeholder());
        // Only the alpha is dimmed: a label colour of alpha 0.8 gives a placeholder of 0.4.
        item.color = color * glm::vec4(1.0f, 1.0f, 1.0f, kPlaceholderDimming);
    } else {
        item.text.assign(shown);
        // A password's syllable being composed is masked too, or it would show in the clear.
        if (field.contentType() == engine::InputField::ContentType::Password) {
            item.text.append(CharacterCount(composition), kPasswordMask);
        } else {
            item.text.append(composition);
        }
        item.color = color;
    }
    item.fontSize = (label != nullptr ? static_cast<float>(label->fontSize()) : kFieldTextSize) * scale;
    item.bold = label != nullptr && label->fontStyle() == engine::Text::FontStyle::Bold;
    item.alignment = label != nullptr ? label->alignment() : engine::Text::Alignment::MiddleLeft;
    // Measured on the finished text, not on the composition, because masking changes the byte
    // count. With four characters typed in a password and one three-byte syllable being composed,
    // the text is five asterisks and the last 1 byte is the composition. A placeholder is
    // excluded, or all of it would count as being composed.
    item.composingBytes = placeholder ? 0 : item.text.size() - shownBytes;
    item.caret = caret;
    item.placeholder = placeholder;
    item.name.assign(name);
}

// Restarts the blink when the field, the byte length of its text or the composition differs from
// the last call, then derives the phase from the captures since. With a start at frame 100 the
// caret shows in frames 100 to 129, is hidden from 130 to 159 and shows again at 160.
bool UiDrawList::CaretShown(const engine::InputField& field) {
    const std::size_t textBytes = field.text().size();
    if (&field != blinkField_ || textBytes != blinkTextBytes_ || composition_ != blinkComposition_) {
        blinkField_ = &field;
        blinkTextBytes_ = textBytes;
        blinkComposition_.assign(composition_);
        blinkStart_ = frame_;
    }
    return (frame_ - blinkStart_) / static_cast<std::uint64_t>(kCaretBlinkFrames) % 2u == 0u;
}

// The layer is opened and closed even when no camera is active or no number is visible, so layer 0
// is always this one and the canvases start at 1. Names are left empty, and UiAudit skips these
// items by that.
void UiDrawList::AddFloatingTexts(const engine::Scene& scene) {
    OpenLayer(kFloatingLayerName, canvases_.empty() ? 0 : canvases_.front()->sortOrder());
    const engine::Camera* camera = scene.mainCamera();
    if (camera != nullptr && camera->isActiveAndEnabled()) {
        const engine::FloatingTextSystem& texts = scene.floatingTexts();
        for (int i = 0; i < texts.count(); ++i) {
            const engine::FloatingTextSystem::Entry& entry = texts.at(i);
            const float alpha = entry.alpha();
            if (alpha <= 0.0f || entry.text.empty()) continue;
            const glm::vec3 screen = camera->WorldToScreenPoint(entry.position());
            // A point at or behind the camera's plane has no place on the screen, though its x and
            // y may look valid.
            if (screen.z <= 0.0f) continue;
            const bool critical = entry.style == kCriticalStyle;
            Item& item = NextItem();
            item.kind = Item::Kind::Text;
            const glm::vec2 point(screen);
            // A number at (640, 360) gets the box (480, 320) to (800, 400), and the centred
            // alignment puts the text on the point.
            item.rect = {point - kDamageTextBox * 0.5f, point + kDamageTextBox * 0.5f};
            item.color = critical ? kCriticalTextColor : kDamageTextColor;
            item.color.a *= alpha;
            item.text.assign(entry.text);
            item.fontSize = critical ? kCriticalTextSize : kDamageTextSize;
            item.bold = true;
            item.alignment = engine::Text::Alignment::MiddleCenter;
            // The outline fades by the same alpha as the text; other styles keep the zero alpha
            // from NextItem, which means no outline.
            if (critical) item.outline = kCriticalOutlineColor * glm::vec4(1.0f, 1.0f, 1.0f, alpha);
        }
    }
    CloseLayer();
}

// Writes optional attributes only when they differ from their plain value, so a simple item stays
// short and a new default does not change every line. Coordinates are rounded to whole pixels and
// colours to two decimals, so smaller differences do not show in the text.
std::string UiDrawList::Dump() const {
    std::string out;
    for (int l = 0; l < layerCount_; ++l) {
        const Layer& layer = layers_[static_cast<std::size_t>(l)];
        AppendFormat(out, "layer %s order=%d\n", layer.name.c_str(), layer.sortOrder);
        for (int i = layer.first; i < layer.first + layer.count; ++i) {
            const Item& item = items_[static_cast<std::size_t>(i)];
            const glm::vec2 a = item.rect.min;
            const glm::vec2 b = item.rect.max;
            const glm::vec4 c = item.color;
            // An unnamed item gets no separator, which avoids a double space after its kind.
            const char* separator = item.name.empty() ? "" : " ";
            if (item.kind == Item::Kind::Image) {
                AppendFormat(out, "  image%s%s (%.0f,%.0f)-(%.0f,%.0f) rgba=%.2f,%.2f,%.2f,%.2f", separator,
                             item.name.c_str(), a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a);
                if (item.fill != engine::Image::FillMethod::None) {
                    AppendFormat(out, " fill=%s %.2f", FillName(item.fill), item.fillAmount);
                }
                const engine::Image::Finish& finish = item.finish;
                if (finish.cornerRadius > 0.0f) AppendFormat(out, " round=%.0f", finish.cornerRadius);
                if (finish.borderWidth > 0.0f) AppendFormat(out, " border=%.0f", finish.borderWidth);
                if (finish.shadowSize > 0.0f) AppendFormat(out, " shadow=%.0f", finish.shadowSize);
            } else if (item.kind == Item::Kind::Disc) {
                AppendFormat(out, "  disc%s%s (%.0f,%.0f)-(%.0f,%.0f) rgba=%.2f,%.2f,%.2f,%.2f", separator,
                             item.name.c_str(), a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a);
                if (item.ringWidth > 0.0f) {
                    AppendFormat(out, " ring=%.0f", item.ringWidth);
                } else {
                    out += " solid";
                }
            } else {
                AppendFormat(out, "  text%s%s (%.0f,%.0f)-(%.0f,%.0f) rgba=%.2f,%.2f,%.2f,%.2f size=%.0f %s %s",
                             separator, item.name.c_str(), a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a, item.fontSize,
                             item.bold ? "bold" : "normal", AlignmentName(item.alignment));
                if (item.outline.a > 0.0f) out += " outlined";
                if (item.placeholder) out += " placeholder";
                // Appended directly because a long text would be cut by AppendFormat's buffer.
                out += " \"" + item.text + "\"";
                if (item.composingBytes > 0) {
                    // The composition is the tail of the text: with "abcd" and 1 composing byte
                    // this prints "d". For a password it is the mask that is printed.
                    out += " composing \"" + item.text.substr(item.text.size() - item.composingBytes) + "\"";
                }
                if (item.caret) out += " caret";
            }
            if (item.clipped) {
                AppendFormat(out, " clip=(%.0f,%.0f)-(%.0f,%.0f)", item.clip.min.x, item.clip.min.y, item.clip.max.x,
                             item.clip.max.y);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace platform
