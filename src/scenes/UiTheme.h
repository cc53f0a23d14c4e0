#pragma once
// The look of the game's interface in one place: the palette, the type scale, the surfaces the
// screens are built of (a colour and a finish each) and how buttons answer the pointer. The
// scene builders take every colour, size and finish of the interface from here, so a screen
// added later looks like the others. It holds values only; UiBuilder applies them.

#include <glm/glm.hpp>

#include "engine/Button.h"
#include "engine/Image.h"

struct UiTheme {
    // A colour and how its rectangle is finished.
    struct Surface {
        glm::vec4 color;
        engine::Image::Finish finish;
    };

    // --- Palette -------------------------------------------------------------------------
    // Surfaces: deep slate, lighter as they come forward.
    static constexpr glm::vec4 kPanelColor{0.075f, 0.085f, 0.110f, 1.0f};
    static constexpr glm::vec4 kPanelEdge{0.30f, 0.34f, 0.42f, 1.0f};
    static constexpr glm::vec4 kCardColor{0.095f, 0.105f, 0.135f, 0.94f};
    static constexpr glm::vec4 kRowColor{0.135f, 0.150f, 0.190f, 1.0f};
    static constexpr glm::vec4 kRowEdge{0.22f, 0.25f, 0.31f, 1.0f};
    static constexpr glm::vec4 kHighlightRowColor{0.170f, 0.160f, 0.150f, 1.0f};
    static constexpr glm::vec4 kButtonColor{0.200f, 0.235f, 0.295f, 1.0f};
    static constexpr glm::vec4 kButtonEdge{0.42f, 0.48f, 0.58f, 1.0f};
    static constexpr glm::vec4 kFieldColor{0.030f, 0.035f, 0.050f, 1.0f};
    static constexpr glm::vec4 kBarColor{0.050f, 0.060f, 0.080f, 0.88f};   // the currency bar
    static constexpr glm::vec4 kToastColor{0.050f, 0.055f, 0.070f, 0.94f};
    // Full-screen layers: the dimming behind a popup and the black of a fade.
    static constexpr glm::vec4 kCoverColor{0.0f, 0.0f, 0.0f, 0.62f};
    static constexpr glm::vec4 kFadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Text: white for what is read, grey for what explains, the game's gold for what is worth
    // noticing (the colour its rich text writes "<color=#F3CE94>" with).
    static constexpr glm::vec4 kTextColor{0.95f, 0.96f, 0.98f, 1.0f};
    static constexpr glm::vec4 kMutedTextColor{0.70f, 0.74f, 0.80f, 1.0f};
    static constexpr glm::vec4 kGoldColor{0.953f, 0.808f, 0.580f, 1.0f};
    // Bars and marks.
    static constexpr glm::vec4 kBarBackColor{0.0f, 0.0f, 0.0f, 0.6f};
    static constexpr glm::vec4 kHealthColor{0.86f, 0.18f, 0.16f, 1.0f};
    static constexpr glm::vec4 kBossColor{0.62f, 0.10f, 0.46f, 1.0f};
    static constexpr glm::vec4 kExpColor{0.30f, 0.75f, 0.95f, 1.0f};
    static constexpr glm::vec4 kProgressColor{0.95f, 0.72f, 0.28f, 1.0f};
    static constexpr glm::vec4 kPotionColor{0.95f, 0.55f, 0.12f, 1.0f};
    static constexpr glm::vec4 kCheckColor{0.35f, 0.85f, 0.35f, 1.0f};

    // --- Type scale (points at the 1280×720 reference screen) -----------------------------
    static constexpr int kCaptionSize = 16;  // captions on bars and over numbers
    static constexpr int kDetailSize = 18;   // second lines, mission lines
    static constexpr int kListSize = 20;     // rows of lists and tables
    static constexpr int kBodySize = 22;     // the text of a popup
    static constexpr int kButtonSize = 24;   // button captions, column headings, messages
    static constexpr int kHeadingSize = 26;  // headings, status lines
    static constexpr int kTitleSize = 30;    // titles of screens and popups
    static constexpr int kDisplaySize = 40;  // a screen's one big word
    static constexpr int kClockSize = 72;    // the power-saving clock

    // --- Surfaces (sizes in pixels) -----------------------------------------------------
    static constexpr glm::vec4 kShadow{0.0f, 0.0f, 0.0f, 0.55f};
    // A screen of the base or a popup: the largest corners and the deepest shadow.
    static constexpr Surface kScreen{kPanelColor, {16.0f, 2.0f, kPanelEdge, 22.0f, {0.0f, -6.0f}, kShadow}};
    // A box of the heads-up display over the field or the base.
    static constexpr Surface kCard{kCardColor, {12.0f, 1.5f, kPanelEdge, 12.0f, {0.0f, -3.0f}, kShadow}};
    // A row of a list inside a screen.
    static constexpr Surface kRow{kRowColor, {8.0f, 1.0f, kRowEdge, 0.0f, {0.0f, 0.0f}, glm::vec4(0.0f)}};
    static constexpr Surface kHighlightRow{kHighlightRowColor, {8.0f, 1.5f, kGoldColor, 0.0f, {0.0f, 0.0f}, glm::vec4(0.0f)}};
    static constexpr Surface kButton{kButtonColor, {10.0f, 1.5f, kButtonEdge, 6.0f, {0.0f, -2.0f}, kShadow}};
    static constexpr Surface kField{kFieldColor, {8.0f, 1.5f, kButtonEdge, 0.0f, {0.0f, 0.0f}, glm::vec4(0.0f)}};
    static constexpr Surface kToast{kToastColor, {14.0f, 1.5f, kGoldColor, 14.0f, {0.0f, -4.0f}, kShadow}};
    // The currency bar along the top edge: square, with only its lower edge in the light.
    static constexpr Surface kTopBar{kBarColor, {0.0f, 0.0f, glm::vec4(0.0f), 10.0f, {0.0f, -4.0f}, kShadow}};

    // How a button answers the pointer: lighter under it, darker held down, greyed and
    // see-through when it cannot react.
    static constexpr engine::Button::Tints kButtonTints{glm::vec4(1.0f), glm::vec4(1.35f, 1.35f, 1.35f, 1.0f),
                                                        glm::vec4(0.72f, 0.72f, 0.72f, 1.0f),
                                                        glm::vec4(0.60f, 0.60f, 0.60f, 0.55f)};
};
