// The on-screen stick and the text fields as the player sees and uses them: a drag on the stick
// steers the soldier and pushes the knob, the stick is a round base with a soft edge, Korean
// typed through the input method fills the nickname field with its composition shown while it
// lasts, a caret blinks in a focused field, and a password shows only its mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/VirtualJoystick.h"
#include "platform/DesktopFrontEnd.h"
#include "platform/UiDrawList.h"
#include "platform/UiHitTest.h"
#include "platform/UiRenderer.h"
#include "platform/Viewport.h"
#include "scenes/LoginScene.h"
#include "scenes/UiBuilder.h"
#include "server/LoginManager.h"
#include "server/ServiceResult.h"
#include "support/BattleHarness.h"
#include "support/WindowEvents.h"
#include "support/FakeGameServerClient.h"
#include "support/GameHarness.h"
#include "support/GlTestWindow.h"

namespace {

using Rect = engine::RectTransform::Rect;
using Item = platform::UiDrawList::Item;

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
constexpr glm::vec4 kDark{0.1f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kInk = 200;  // r + g + b above which a pixel counts as written on

// A picture with rows from the bottom, as the logical screen counts them (the tests' windows are
// 1280×720, so a drawable pixel is a logical one).
struct Shot {
    std::vector<std::uint8_t> rgba;

    static Shot FromBottomUp(std::vector<std::uint8_t> pixels) { return Shot{std::move(pixels)}; }
    static Shot FromTopDown(const platform::Picture& picture) {
        Shot shot;
        const std::size_t row = static_cast<std::size_t>(picture.width) * 4u;
        shot.rgba.resize(picture.rgba.size());
        for (int y = 0; y < picture.height; ++y) {
            const auto from = static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
            const auto to = static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(picture.height - 1 - y));
            std::copy_n(picture.rgba.begin() + from, row, shot.rgba.begin() + to);
        }
        return shot;
    }
    int brightness(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)) * 4u;
        return rgba[i] + rgba[i + 1] + rgba[i + 2];
    }
    int brightness(glm::vec2 at) const { return brightness(static_cast<int>(at.x), static_cast<int>(at.y)); }
};

// Columns of a box that hold ink, and the longest run of ink along one row.
struct InkSpread {
    int left = kScreenWidth;
    int right = -1;
    int longestRow = 0;
    int width() const { return right >= left ? right - left + 1 : 0; }
};

InkSpread SpreadIn(const Shot& shot, const Rect& box) {
    InkSpread spread;
    for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
        int run = 0;
        for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
            if (shot.brightness(x, y) <= kInk) {
                run = 0;
                continue;
            }
            spread.left = std::min(spread.left, x);
            spread.right = std::max(spread.right, x);
            spread.longestRow = std::max(spread.longestRow, ++run);
        }
    }
    return spread;
}

using testing_support::HiddenFrontEnd;

// Mouse events at a logical point of a 1280×720 window (the window's y runs down).
SDL_Event MouseButton(bool down, glm::vec2 at) {
    return testing_support::MouseButtonEvent(down, static_cast<int>(at.x),
                                             static_cast<int>(static_cast<float>(kScreenHeight) - at.y));
}

SDL_Event MouseMotion(glm::vec2 at) {
    return testing_support::MouseMotionEvent(static_cast<int>(at.x),
                                             static_cast<int>(static_cast<float>(kScreenHeight) - at.y));
}

using testing_support::TextEditingEvent;
using testing_support::TextInputEvent;

// The text item drawn for the named object, or null.
const Item* TextItem(const platform::UiDrawList& list, std::string_view name) {
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].kind == Item::Kind::Text && list[i].name == name) return &list[i];
    }
    return nullptr;
}

std::string Composition(const Item& item) { return item.text.substr(item.text.size() - item.composingBytes); }

class UiControlsTest : public ::testing::Test {
protected:
    // A stick of the battle's size and place: 240×240 centred at (180, 180).
    engine::VirtualJoystick& Stick(engine::GameObject& canvas) {
        return ui.Panel("Joystick", canvas, kBottomLeft, glm::vec2(180.0f), glm::vec2(240.0f), kDark)
            .AddComponent<engine::VirtualJoystick>();
    }
    // A 440×60 field centred on the screen over a dark panel.
    engine::InputField& Field(engine::GameObject& canvas, const std::string& name, glm::vec2 position = glm::vec2(0.0f)) {
        return ui.Panel(name, canvas, kCentre, position, glm::vec2(440.0f, 60.0f), kDark).AddComponent<engine::InputField>();
    }
    const Item& Capture(std::string_view fieldName) {
        list.Capture(scene);
        const Item* item = TextItem(list, fieldName);
        EXPECT_NE(item, nullptr) << fieldName;
        static const Item kNone;
        return item != nullptr ? *item : kNone;
    }

    void OpenWindow() {
        gl = std::make_unique<testing_support::GlTestWindow>();
        renderer = std::make_unique<platform::UiRenderer>(gl->window());
    }
    // Draws the last capture on black and reads it back.
    Shot Draw() {
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->Draw(list, platform::Viewport::Fit(kScreenWidth, kScreenHeight, kScreenWidth, kScreenHeight));
        return Shot::FromBottomUp(gl->ReadPixels());
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    UiBuilder ui{scene};
    platform::UiDrawList list;
    std::unique_ptr<testing_support::GlTestWindow> gl;
    std::unique_ptr<platform::UiRenderer> renderer;
};

TEST_F(UiControlsTest, ADragOnTheStickSteersTheSoldierThatWayPushesTheKnobAndReleasingStopsHim) {
    testing_support::BattleHarness game;
    game.EnterNormalBattle();
    platform::DesktopFrontEnd frontEnd(game.runtime(), HiddenFrontEnd());
    const auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            frontEnd.BeforeFrame(1.0 / 60.0);
            game.Frames(1);
        }
    };
    const engine::GameObject* stick = game.scene().Find("Joystick");
    ASSERT_NE(stick, nullptr);
    const glm::vec2 centre = stick->GetComponent<engine::RectTransform>()->screenRect().center();
    // 100 of the base's 120 pixels of radius to the right: the knob's centre goes there too.
    const glm::vec2 dragged = centre + glm::vec2(100.0f, 0.0f);
    play(1);
    const glm::vec3 start = game.player().transform().position();

    frontEnd.Inject(MouseButton(true, centre));
    frontEnd.Inject(MouseMotion(dragged));
    play(60);
    const glm::vec3 moved = game.player().transform().position();
    EXPECT_GT(moved.z, start.z + 0.5f) << "screen right is +z on the field";
    EXPECT_NEAR(moved.x, start.x, 0.1f);
    frontEnd.Draw();
    const Shot whileDragging = Shot::FromTopDown(frontEnd.ReadPicture());
    EXPECT_GT(whileDragging.brightness(dragged), whileDragging.brightness(centre) + 150) << "the knob is on the right";

    frontEnd.Inject(MouseButton(false, dragged));
    play(2);
    const glm::vec3 stopped = game.player().transform().position();
    play(30);
    EXPECT_NEAR(game.player().transform().position().z, stopped.z, 0.02f);
    EXPECT_NEAR(game.player().transform().position().x, stopped.x, 0.02f);
    frontEnd.Draw();
    const Shot released = Shot::FromTopDown(frontEnd.ReadPicture());
    EXPECT_GT(released.brightness(centre), released.brightness(dragged) + 150) << "the knob is back in the middle";
}

TEST_F(UiControlsTest, TheStickIsABaseWithARingAndAKnobInPlaceOfItsImageAndStillBlocksPresses) {
    engine::GameObject& lower = ui.Canvas("Battle", 1);
    engine::GameObject& controls = ui.Canvas("Controller", 2);
    bool clicked = false;
    ui.Button("UnderTheStick", lower, "버튼", kBottomLeft, glm::vec2(180.0f), glm::vec2(100.0f, 60.0f),
              [&] { clicked = true; });
    engine::VirtualJoystick& stick = Stick(controls);
    stick.SetDeflection(glm::vec2(0.5f, -0.25f));

    list.Capture(scene);
    const std::string dump = list.Dump();
    // Knob: radius 0.42 × 120 = 50.4 around (180 + 60, 180 - 30).
    EXPECT_NE(dump.find("layer Controller order=2\n"
                        "  disc Joystick (60,60)-(300,300) rgba=1.00,1.00,1.00,0.16 solid\n"
                        "  disc Joystick (60,60)-(300,300) rgba=1.00,1.00,1.00,0.55 ring=5\n"
                        "  disc Joystick (190,100)-(290,200) rgba=0.92,0.94,0.97,0.90 solid\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(dump.find("image Joystick"), std::string::npos) << dump;

    // The stick's image still blocks the button under it.
    platform::UiHitTest hits;
    EXPECT_EQ(hits.ButtonAt(scene, glm::vec2(180.0f)), nullptr);
    stick.gameObject().SetActive(false);
    EXPECT_NE(hits.ButtonAt(scene, glm::vec2(180.0f)), nullptr);
    EXPECT_FALSE(clicked);

    // A switched-off stick is only its image.
    stick.gameObject().SetActive(true);
    stick.SetEnabled(false);
    list.Capture(scene);
    EXPECT_NE(list.Dump().find("  image Joystick (60,60)-(300,300) rgba=0.10,0.10,0.10,1.00\n"), std::string::npos)
        << list.Dump();
    EXPECT_EQ(list.Dump().find("disc"), std::string::npos);
}

TEST_F(UiControlsTest, TheStickIsRoundWithASoftEdgeAndTheKnobIsWhereTheDeflectionPutsIt) {
    engine::GameObject& controls = ui.Canvas("Controller", 2);
    Stick(controls).SetDeflection(glm::vec2(0.0f, 0.5f));  // knob centred at (180, 240)
    scene.Find("Joystick")->GetComponent<engine::Image>()->SetEnabled(false);  // black under the stick
    OpenWindow();
    list.Capture(scene);
    const Shot shot = Draw();
    EXPECT_EQ(renderer->drawCalls(), 1) << "the base, the ring and the knob in one call";

    const int knob = shot.brightness(180, 240);
    const int base = shot.brightness(180, 120);   // inside the base, clear of the knob and the ring
    const int ring = shot.brightness(180, 62);    // 118 from the centre, in the 5-pixel ring
    EXPECT_GT(knob, 600);
    EXPECT_GT(ring, base + 100);
    EXPECT_GT(base, 60);
    EXPECT_EQ(shot.brightness(64, 64), 0) << "the rectangle's corner is outside the round base";
    EXPECT_EQ(shot.brightness(180, 303), 0) << "nothing past the edge";

    // Along the outer edge, pixels the edge crosses are partly covered: the edge fades, it is
    // not a staircase.
    int edge = 0;
    int partial = 0;
    for (int y = 50; y < 310; ++y) {
        for (int x = 50; x < 310; ++x) {
            const glm::vec2 pixelCentre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float distance = glm::length(pixelCentre - glm::vec2(180.0f));
            if (std::abs(distance - 120.0f) > 0.7f) continue;
            ++edge;
            const int value = shot.brightness(x, y);
            if (value > ring / 5 && value < ring * 4 / 5) ++partial;
        }
    }
    ASSERT_GT(edge, 300);
    EXPECT_GT(partial, edge / 4) << partial << " of " << edge;
}

TEST_F(UiControlsTest, TypedKoreanFillsTheNicknameFieldThroughTheInputMethodsComposition) {
    using testing_support::FakeGameServerClient;
    testing_support::GameHarness game;
    FakeGameServerClient service;
    // An account without a nickname: the login asks for one.
    service.AnswerAlways(FakeGameServerClient::Operation::ReadAccount,
                         ServiceResult::Success(R"({"row":{"nickname":null,"inDate":"2026-12-22"}})"));
    LoginScene::Build(game.scene(), &service, nullptr, "1.0.0.0");
    platform::DesktopFrontEnd frontEnd(game.runtime(), HiddenFrontEnd());
    LoginManager& login = LoginManager::instance();
    game.Begin();
    for (int i = 0; i < 300 && !login.nicknamePanel->activeInHierarchy(); ++i) {
        frontEnd.BeforeFrame(1.0 / 60.0);
        game.Frames(1);
    }
    ASSERT_TRUE(login.nicknamePanel->activeInHierarchy());
    engine::InputField& field = *login.nicknameInput;
    const Rect box = field.gameObject().GetComponent<engine::RectTransform>()->screenRect();

    // What the front end draws: the field's text item, read with the front end's focus and
    // composition, and the ink in the field's box of its picture.
    platform::UiDrawList seen;
    const auto item = [&]() -> Item {
        seen.SetTextInput(frontEnd.input().focusedField(), frontEnd.input().composition());
        seen.Capture(game.scene());
        const Item* found = TextItem(seen, "NicknameInput");
        return found != nullptr ? *found : Item{};
    };
    // Inside the field's border.
    const Rect inside{box.min + 4.0f, box.max - 4.0f};
    const auto ink = [&] {
        frontEnd.Draw();
        return SpreadIn(Shot::FromTopDown(frontEnd.ReadPicture()), inside);
    };

    Item shown = item();
    EXPECT_TRUE(shown.placeholder);
    EXPECT_EQ(shown.text, "닉네임을 입력해주세요");
    EXPECT_FALSE(shown.caret);
    EXPECT_GT(ink().width(), 150) << "the placeholder's ten syllables";

    frontEnd.Inject(MouseButton(true, box.center()));
    frontEnd.Inject(MouseButton(false, box.center()));
    ASSERT_EQ(frontEnd.input().focusedField(), &field);
    EXPECT_TRUE(item().caret);

    frontEnd.Inject(TextEditingEvent("ㅂ"));
    shown = item();
    EXPECT_FALSE(shown.placeholder);
    EXPECT_EQ(shown.text, "ㅂ");
    EXPECT_EQ(Composition(shown), "ㅂ");
    const InkSpread composing = ink();
    EXPECT_GT(composing.width(), 10);
    EXPECT_LT(composing.width(), 60) << "the composed letter in place of the placeholder";

    frontEnd.Inject(TextEditingEvent("병"));
    EXPECT_EQ(Composition(item()), "병");
    frontEnd.Inject(TextInputEvent("병"));
    EXPECT_EQ(field.text(), "병");
    shown = item();
    EXPECT_EQ(shown.text, "병");
    EXPECT_EQ(shown.composingBytes, 0u);

    frontEnd.Inject(TextEditingEvent("ㅅ"));
    frontEnd.Inject(TextEditingEvent("사"));
    shown = item();
    EXPECT_EQ(shown.text, "병사");
    EXPECT_EQ(Composition(shown), "사");
    frontEnd.Inject(TextInputEvent("사"));
    EXPECT_EQ(field.text(), "병사");
    shown = item();
    EXPECT_EQ(shown.text, "병사");
    EXPECT_EQ(shown.composingBytes, 0u);

    // Two syllables fill a field of two characters (six bytes); a third is neither shown
    // while composed nor taken.
    field.SetCharacterLimit(2);
    EXPECT_EQ(field.text(), "병사");
    frontEnd.Inject(TextEditingEvent("군"));
    shown = item();
    EXPECT_EQ(shown.text, "병사");
    EXPECT_EQ(shown.composingBytes, 0u);
    frontEnd.Inject(TextInputEvent("군"));
    EXPECT_EQ(field.text(), "병사");
}

TEST_F(UiControlsTest, APasswordFieldDrawsItsMaskOneStarACharacterAndNeverItsText) {
    engine::GameObject& canvas = ui.Canvas("Account", 0);
    Field(canvas, "Plain", glm::vec2(0.0f, 100.0f)).SetText("병사ab");
    engine::InputField& secret = Field(canvas, "Secret");
    secret.SetText("병사ab");
    secret.SetContentType(engine::InputField::ContentType::Password);

    EXPECT_EQ(Capture("Plain").text, "병사ab");
    EXPECT_EQ(Capture("Secret").text, "****");
    // The syllable being composed is a secret too: masked, and underlined as a composition.
    list.SetTextInput(&secret, "군");
    const Item& composing = Capture("Secret");
    EXPECT_EQ(composing.text, "*****");
    EXPECT_EQ(Composition(composing), "*");
    EXPECT_TRUE(composing.caret);
}

TEST_F(UiControlsTest, AFieldWritesInTheStyleOfItsOwnLabelOrInTheDefaultOne) {
    engine::GameObject& canvas = ui.Canvas("Form", 0);
    Field(canvas, "Plain", glm::vec2(0.0f, 100.0f)).SetPlaceholder("이름");
    engine::InputField& styled = Field(canvas, "Styled");
    styled.SetText("용사");
    engine::Text& label =
        ui.Label("StyledText", styled.gameObject(), "쓰지 않음", kCentre, glm::vec2(0.0f), glm::vec2(400.0f, 50.0f), 30);
    label.SetFontStyle(engine::Text::FontStyle::Bold);
    label.SetColor(kRed);

    list.Capture(scene);
    EXPECT_EQ(list.Dump(),
              "layer damage numbers order=0\n"
              "layer Form order=0\n"
              "  image Plain (420,430)-(860,490) rgba=0.10,0.10,0.10,1.00\n"
              "  text Plain (432,430)-(848,490) rgba=1.00,1.00,1.00,0.50 size=24 normal middle-left placeholder \"이름\"\n"
              "  image Styled (420,330)-(860,390) rgba=0.10,0.10,0.10,1.00\n"
              "  text StyledText (440,335)-(840,385) rgba=1.00,0.00,0.00,1.00 size=30 bold middle-center \"용사\"\n");

    // An empty field whose label is red shows its placeholder in a dimmer red.
    styled.SetText("");
    styled.SetPlaceholder("비어 있음");
    const Item& empty = Capture("StyledText");
    EXPECT_TRUE(empty.placeholder);
    EXPECT_EQ(empty.text, "비어 있음");
    EXPECT_EQ(empty.color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
}

TEST_F(UiControlsTest, TheCaretBlinksHalfASecondAtATimeAndShowsAgainOnEachChange) {
    engine::GameObject& canvas = ui.Canvas("Form", 0);
    engine::InputField& first = Field(canvas, "First", glm::vec2(0.0f, 100.0f));
    engine::InputField& second = Field(canvas, "Second");
    first.SetPlaceholder("이름");
    second.SetPlaceholder("별명");
    EXPECT_FALSE(Capture("First").caret) << "no focus, no caret";

    list.SetTextInput(&first, "");
    // Captures since the focus came: shown for 30 frames, hidden for 30, shown again.
    std::vector<bool> shown;
    for (int frame = 1; frame <= 61; ++frame) shown.push_back(Capture("First").caret);
    for (int frame : {1, 30, 61}) EXPECT_TRUE(shown[static_cast<std::size_t>(frame - 1)]) << frame;
    for (int frame : {31, 60}) EXPECT_FALSE(shown[static_cast<std::size_t>(frame - 1)]) << frame;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 31);

    for (int frame = 0; frame < 30; ++frame) Capture("First");
    ASSERT_FALSE(Capture("First").caret);
    first.AppendTyped("가");
    EXPECT_TRUE(Capture("First").caret) << "typing shows the caret at once";
    for (int frame = 0; frame < 30; ++frame) Capture("First");
    ASSERT_FALSE(Capture("First").caret);
    list.SetTextInput(&first, "ㄴ");
    EXPECT_TRUE(Capture("First").caret) << "so does composing";
    for (int frame = 0; frame < 30; ++frame) Capture("First");
    list.SetTextInput(&second, "");
    EXPECT_TRUE(Capture("Second").caret) << "and a new focus";
    EXPECT_FALSE(Capture("First").caret);
}

TEST_F(UiControlsTest, TheCaretAndTheCompositionsUnderlineAreDrawnAfterTheText) {
    engine::GameObject& canvas = ui.Canvas("Form", 0);
    engine::InputField& field = Field(canvas, "Field");
    scene.Find("Field")->GetComponent<engine::Image>()->SetEnabled(false);
    const Rect box{{420.0f, 330.0f}, {860.0f, 390.0f}};
    OpenWindow();

    // Focused and empty: only the caret, at the left of the padded box, while it blinks on.
    list.SetTextInput(&field, "");
    list.Capture(scene);
    InkSpread spread = SpreadIn(Draw(), box);
    EXPECT_GE(spread.left, 432);
    EXPECT_LE(spread.right, 436);
    for (int frame = 0; frame < 30; ++frame) list.Capture(scene);
    EXPECT_EQ(SpreadIn(Draw(), box).width(), 0) << "blinked off";

    // Composing after typed text: one row of ink runs under the whole composition, which no
    // syllable's strokes do.
    field.SetText("가");
    list.SetTextInput(&field, "나다");
    list.Capture(scene);
    const InkSpread composing = SpreadIn(Draw(), box);
    field.SetText("가나다");
    list.SetTextInput(nullptr, "");
    list.Capture(scene);
    const InkSpread typed = SpreadIn(Draw(), box);
    EXPECT_GT(typed.width(), 50);
    EXPECT_GT(composing.longestRow, typed.width() / 2) << "the underline of two of three syllables";
    EXPECT_LT(typed.longestRow, typed.width() / 3);
    // The caret stands just after the text.
    EXPECT_GT(composing.right, typed.right);
    EXPECT_LT(composing.right, typed.right + 8);
}

}  // namespace
