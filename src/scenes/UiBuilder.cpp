/*
 * Creates the scene's UI objects by stacking simple helpers: Node places a rectangle, Panel adds
 * an image to it, and Label and Button add text or a click handler on top. Base screens and the
 * toast are composed from these and start hidden. The one state that builds up is the list of
 * raised popups, which BaseScreen extends and RaisePopups applies, so that call belongs after the
 * last control of the base has been created.
 */
#include "scenes/UiBuilder.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "ui/GameSystem.h"
#include "ui/ToastTimer.h"
#include "ui/WarningManager.h"

namespace {
// Centre of a base screen from the screen's centre: x 5 to 1105, clear of the growth menu
// (x 1110 to 1270); y 104 to 664, between the stage bar and the currency bar.
constexpr glm::vec2 kBaseScreenOffset{-85.0f, 24.0f};
}  // namespace

// The anchors lie on opposite corners, so the rectangle stretches with its parent and a size delta
// of zero adds nothing to it.
engine::GameObject& UiBuilder::Canvas(const std::string& name, int sortOrder) {
    engine::GameObject& object = scene_->CreateObject(name);
    object.AddComponent<engine::Canvas>().SetSortOrder(sortOrder);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(glm::vec2(0.0f));
    rect.SetAnchorMax(glm::vec2(1.0f));
    rect.SetSizeDelta(glm::vec2(0.0f));
    return object;
}

// With both anchors on the same point the size delta is the size itself. The centred pivot makes
// position mean the centre, which the other helpers and the layout constants of the screens count
// on.
engine::GameObject& UiBuilder::Node(const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                                    glm::vec2 position, glm::vec2 size) {
    engine::GameObject& object = scene_->CreateObject(name, &parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetPivot(glm::vec2(0.5f));
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

engine::GameObject& UiBuilder::Panel(const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size, glm::vec4 color) {
    engine::GameObject& object = Node(name, parent, anchor, position, size);
    object.AddComponent<engine::Image>().SetColor(color);
    return object;
}

// The call below passes a plain colour and so picks the other overload, which creates the image
// that the finish is then set on.
engine::GameObject& UiBuilder::Panel(const std::string& name, engine::GameObject& parent, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size, const UiTheme::Surface& surface) {
    engine::GameObject& object = Panel(name, parent, anchor, position, size, surface.color);
    object.GetComponent<engine::Image>()->SetFinish(surface.finish);
    return object;
}

engine::Text& UiBuilder::Label(const std::string& name, engine::GameObject& parent, const std::string& text,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size, int fontSize) {
    engine::GameObject& object = Node(name, parent, anchor, position, size);
    auto& label = object.AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(UiTheme::kTextColor);
    label.SetAlignment(engine::Text::Alignment::MiddleCenter);
    return label;
}

// Converts edges to the centre that Node expects: x 20 with width 200 gives 120, and fromTop 30
// gives -30 because y grows upwards.
engine::Text& UiBuilder::TopLeftLabel(const std::string& name, engine::GameObject& parent, const std::string& text,
                                     float x, float width, float fromTop, float height, int fontSize) {
    return Label(name, parent, text, glm::vec2(0.0f, 1.0f), glm::vec2(x + width * 0.5f, -fromTop),
                 glm::vec2(width, height), fontSize);
}

// The caption is a child label as large as the button, named with the suffix "Caption". ShopScreen
// finds it by searching the button's children for a Text, so the caption has to stay a child.
engine::GameObject& UiBuilder::Button(const std::string& name, engine::GameObject& parent, const std::string& caption,
                                      glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                                      std::function<void()> onClick) {
    engine::GameObject& object = Panel(name, parent, anchor, position, size, UiTheme::kButton);
    auto& button = object.AddComponent<engine::Button>();
    button.SetOnClick(std::move(onClick));
    button.SetTints(UiTheme::kButtonTints);
    Label(name + "Caption", object, caption, glm::vec2(0.5f), glm::vec2(0.0f), size, UiTheme::kButtonSize);
    return object;
}

// Each move puts a popup behind its siblings in the list, so the last one marked ends on top. With
// children A, B, Menu and marks A, B the order becomes B, Menu, A and then Menu, A, B. The list
// holds plain pointers, so a marked popup must still exist here.
void UiBuilder::RaisePopups() {
    for (engine::GameObject* popup : raised_) popup->transform().SetAsLastSibling();
}

// Because the screen is marked on creation, callers need no RaiseOverTheBase for it. Closing only
// deactivates the panel, so its contents are kept for the next opening.
engine::GameObject& UiBuilder::BaseScreen(const std::string& name, engine::GameObject& canvas,
                                          const std::string& title) {
    engine::GameObject& panel =
        Panel(name, canvas, glm::vec2(0.5f), kBaseScreenOffset, UiBuilder::kBaseScreenSize, UiTheme::kScreen);
    raised_.push_back(&panel);
    Label(name + "Title", panel, title, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -28.0f), glm::vec2(600.0f, 44.0f),
          UiTheme::kTitleSize);
    engine::GameObject* panelPtr = &panel;
    // Spans 15 to 125 pixels from the right edge, clear of the 600 pixel title centred on the 1100
    // pixel panel.
    Button(name + "Close", panel, "닫기", glm::vec2(1.0f, 1.0f), glm::vec2(-70.0f, -30.0f), glm::vec2(110.0f, 44.0f),
           [panelPtr] {
               GameSystem::instance().ButtonSound();
               panelPtr->SetActive(false);
           });
    panel.SetActive(false);
    return panel;
}

void UiBuilder::WarningToast(engine::GameObject& canvas, WarningManager& warnings) {
    engine::GameObject& toast =
        Panel("WarningToast", canvas, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -140.0f), glm::vec2(760.0f, 64.0f), UiTheme::kToast);
    // Hands the manager the objects it works on; only one toast can be bound at a time, as a
    // second call replaces both pointers.
    warnings.toast = &toast;
    warnings.label = &Label("WarningText", toast, "", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(740.0f, 60.0f), UiTheme::kButtonSize);
    toast.AddComponent<ToastTimer>();
    toast.SetActive(false);
}
