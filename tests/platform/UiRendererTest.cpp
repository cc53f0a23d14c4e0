#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "platform/TextCache.h"
#include "platform/UiDrawList.h"
#include "platform/UiRenderer.h"
#include "platform/Viewport.h"
#include "scenes/UiBuilder.h"
#include "support/BattleHarness.h"
#include "support/GlTestWindow.h"

namespace {

using platform::GlProfile;
using testing_support::GlTestWindow;
using Rect = engine::RectTransform::Rect;
using Alignment = engine::Text::Alignment;

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The frame buffer as read back: rows from the bottom, as the logical screen counts them.
struct Picture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;

    glm::ivec4 at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    bool lit(int x, int y) const {
        const glm::ivec4 p = at(x, y);
        return p.r + p.g + p.b > 96;
    }
};

// Where lit pixels are, inside and outside a box of drawable pixels.
struct Ink {
    int inside = 0;
    int outside = 0;
    glm::ivec2 min{1 << 20};
    glm::ivec2 max{-1};
};

Ink InkOf(const Picture& picture, const Rect& box) {
    Ink ink;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!picture.lit(x, y)) continue;
            const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (box.Contains(centre)) {
                ++ink.inside;
                ink.min = glm::min(ink.min, glm::ivec2(x, y));
                ink.max = glm::max(ink.max, glm::ivec2(x, y));
            } else {
                ++ink.outside;
            }
        }
    }
    return ink;
}

class UiRendererTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // A window of the given context and size in place of the 1280×720 core one.
    void Open(GlProfile profile = GlProfile::Core33, int width = 1280, int height = 720) {
        renderer.reset();
        gl.reset();
        gl = std::make_unique<GlTestWindow>(profile, width, height);
        renderer = std::make_unique<platform::UiRenderer>(gl->window());
    }

    platform::Viewport viewport() {
        return platform::Viewport::Fit(gl->window().drawableWidth(), gl->window().drawableHeight(), 1280, 720);
    }
    void Clear() {
        glViewport(0, 0, gl->window().drawableWidth(), gl->window().drawableHeight());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Clears, draws the scene's UI once and reads the picture back.
    Picture DrawScene() {
        Clear();
        list.Capture(scene);
        renderer->Draw(list, viewport());
        return Read();
    }
    Picture Read() {
        return Picture{gl->ReadPixels(), gl->window().drawableWidth(), gl->window().drawableHeight()};
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    UiBuilder ui{scene};
    platform::UiDrawList list;
    std::unique_ptr<GlTestWindow> gl;
    std::unique_ptr<platform::UiRenderer> renderer;
};

TEST_F(UiRendererTest, KoreanLabelInksInsideItsBoxAndNowhereElse) {
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    ui.Label("Boss", canvas, "보스 소환", kCentre, glm::vec2(0.0f), glm::vec2(200.0f, 60.0f), 24);
    const Rect box{{540.0f, 330.0f}, {740.0f, 390.0f}};
    const Ink ink = InkOf(DrawScene(), box);
    EXPECT_GT(ink.inside, 200);
    EXPECT_EQ(ink.outside, 0);
    // Centred both ways: the ink's middle is near the box's.
    EXPECT_NEAR((ink.min.x + ink.max.x) * 0.5f, 640.0f, 4.0f);
    EXPECT_NEAR((ink.min.y + ink.max.y) * 0.5f, 360.0f, 4.0f);
    EXPECT_GT(ink.max.x - ink.min.x, 70);
}

TEST_F(UiRendererTest, ALabelIsRasterisedOnceAndAgainOnlyWhenItsStringChanges) {
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    engine::Text& label = ui.Label("Boss", canvas, "보스 소환", kCentre, glm::vec2(0.0f), glm::vec2(200.0f, 60.0f), 24);
    platform::TextCache& cache = renderer->textCache();
    for (int frame = 0; frame < 60; ++frame) {
        // A colour fade does not rasterise again: colours are given at draw time.
        label.SetColor(glm::vec4(1.0f, 1.0f - static_cast<float>(frame) / 60.0f, 1.0f, 1.0f));
        DrawScene();
    }
    EXPECT_EQ(cache.rasterisations(), 1);
    EXPECT_EQ(cache.entries(), 1);

    label.SetText("보스 소환 중");
    for (int frame = 0; frame < 10; ++frame) DrawScene();
    EXPECT_EQ(cache.rasterisations(), 2);
    // The old string goes once it has been unused long enough; the one on screen stays.
    for (int frame = 0; frame < platform::TextCache::kEvictAfterFrames; ++frame) DrawScene();
    EXPECT_EQ(cache.entries(), 1);
    EXPECT_EQ(cache.rasterisations(), 2);
    label.SetText("보스 소환");
    DrawScene();
    EXPECT_EQ(cache.rasterisations(), 3);
}

struct FillCase {
    engine::Image::FillMethod method;
    float amount;
    // Whether the middle of each quarter is covered: top right, bottom right, bottom left, top left.
    bool topRight, bottomRight, bottomLeft, topLeft;
};

TEST_F(UiRendererTest, FilledImagesCoverTheirShare) {
    using Fill = engine::Image::FillMethod;
    const FillCase cases[] = {
        {Fill::Radial, 0.25f, true, false, false, false},
        {Fill::Radial, 0.5f, true, true, false, false},
        {Fill::Radial, 0.75f, true, true, true, false},
        {Fill::Radial, 1.0f, true, true, true, true},
        {Fill::Radial, 0.0f, false, false, false, false},
        {Fill::Horizontal, 0.5f, false, false, true, true},
        {Fill::Horizontal, 1.0f, true, true, true, true},
        {Fill::Vertical, 0.5f, false, true, true, false},
        {Fill::Vertical, 1.0f, true, true, true, true},
        {Fill::None, 0.3f, true, true, true, true},
    };
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    // A 200×200 image at the centre: its quarters' middles are 50 px from the centre each way.
    auto& image = *ui.Panel("Cooldown", canvas, kCentre, glm::vec2(0.0f), glm::vec2(200.0f), kRed).GetComponent<engine::Image>();
    for (const FillCase& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillAmount(c.amount);
        const Picture picture = DrawScene();
        const auto red = [&](int x, int y) { return picture.at(x, y).r > 200; };
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " amount " + std::to_string(c.amount);
        EXPECT_EQ(red(690, 410), c.topRight) << what;
        EXPECT_EQ(red(690, 310), c.bottomRight) << what;
        EXPECT_EQ(red(590, 310), c.bottomLeft) << what;
        EXPECT_EQ(red(590, 410), c.topLeft) << what;
        EXPECT_FALSE(red(530, 360)) << what;  // never outside the image
    }
    // A fifth of a turn (72°) holds the point 30° from the top but not the one at 80°.
    image.SetFillMethod(Fill::Radial);
    image.SetFillAmount(0.2f);
    const Picture picture = DrawScene();
    EXPECT_GT(picture.at(640 + 40, 360 + 69).r, 200);
    EXPECT_LT(picture.at(640 + 79, 360 + 14).r, 50);
}

TEST_F(UiRendererTest, AFinishedPanelHasRoundCornersABorderAndAShadowBelowIt) {
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    // A 400×200 panel at the centre (x 440..840, y 260..460), on a mid-grey ground that the shadow darkens.
    ui.Panel("Ground", canvas, kCentre, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    engine::Image::Finish finish;
    finish.cornerRadius = 30.0f;
    finish.borderWidth = 4.0f;
    finish.borderColor = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    finish.shadowSize = 20.0f;
    finish.shadowOffset = glm::vec2(0.0f, -8.0f);
    finish.shadowColor = glm::vec4(0.0f, 0.0f, 0.0f, 0.8f);
    ui.Panel("Panel", canvas, kCentre, glm::vec2(0.0f), glm::vec2(400.0f, 200.0f), kRed)
        .GetComponent<engine::Image>()
        ->SetFinish(finish);
    const Picture picture = DrawScene();
    const auto red = [&](int x, int y) { return picture.at(x, y).r > 200 && picture.at(x, y).b < 50; };
    const auto blue = [&](int x, int y) { return picture.at(x, y).b > 200 && picture.at(x, y).r < 50; };
    EXPECT_TRUE(red(640, 360)) << "the body";
    EXPECT_TRUE(blue(640, 458)) << "the border along the top edge";
    EXPECT_TRUE(blue(442, 360)) << "the border along the left edge";
    EXPECT_FALSE(red(444, 456) || blue(444, 456)) << "the top left corner is cut round";
    EXPECT_TRUE(red(470, 430)) << "inside the corner's curve";
    // The shadow: darker than the ground just below the panel, fading back to it farther out.
    const int ground = picture.at(640, 650).r;
    EXPECT_NEAR(ground, 128, 2);
    EXPECT_LT(picture.at(640, 252).r, ground - 40) << "just below the bottom edge";
    EXPECT_GT(picture.at(640, 236).r, picture.at(640, 252).r) << "lighter farther out";
    EXPECT_NEAR(picture.at(640, 220).r, ground, 2) << "gone past the shadow's reach";
}

TEST_F(UiRendererTest, TagColoursReachThePixels) {
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    engine::Text& label = ui.Label("Gold", canvas, "<color=#00FF00>가가</color>나나", kCentre, glm::vec2(0.0f),
                                   glm::vec2(300.0f, 60.0f), 32);
    label.SetColor(kWhite);
    const Picture picture = DrawScene();
    int greenRight = -1;
    int whiteLeft = 1 << 20;
    int greens = 0;
    int whites = 0;
    for (int y = 330; y < 390; ++y) {
        for (int x = 490; x < 790; ++x) {
            const glm::ivec4 p = picture.at(x, y);
            if (p.g > 200 && p.r < 60) {
                ++greens;
                greenRight = std::max(greenRight, x);
            }
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                ++whites;
                whiteLeft = std::min(whiteLeft, x);
            }
        }
    }
    EXPECT_GT(greens, 50);
    EXPECT_GT(whites, 50);
    EXPECT_LT(greenRight, whiteLeft);
}

TEST_F(UiRendererTest, WrapsKoreanAtAnySyllableAndLatinAtSpaces) {
    platform::TextCache& cache = renderer->textCache();
    constexpr int kSize = 24;
    const int syllable = cache.Measure("가", kSize, false).x;
    // Room for three syllables and a bit.
    const platform::TextBlock& korean = cache.Get({"가나다라마바사", kSize, false, syllable * 3 + syllable / 2, 0});
    ASSERT_EQ(korean.lineWidths.size(), 3u);
    EXPECT_EQ(korean.lineWidths[0], cache.Measure("가나다", kSize, false).x);
    EXPECT_EQ(korean.lineWidths[2], cache.Measure("사", kSize, false).x);

    const int twoWords = cache.Measure("alpha beta", kSize, false).x;
    const platform::TextBlock& latin = cache.Get({"alpha beta gamma", kSize, false, twoWords + 2, 0});
    ASSERT_EQ(latin.lineWidths.size(), 2u);
    EXPECT_EQ(latin.lineWidths[0], twoWords);
    EXPECT_EQ(latin.lineWidths[1], cache.Measure("gamma", kSize, false).x);

    // A word longer than the box is broken between letters rather than left sticking out.
    const int narrow = cache.Measure("abc", kSize, false).x;
    const platform::TextBlock& word = cache.Get({"abcdefghij", kSize, false, narrow, 0});
    EXPECT_GE(word.lineWidths.size(), 3u);
    for (const int width : word.lineWidths) EXPECT_LE(width, narrow);

    // Line breaks written into the string start new lines; measuring agrees with the layout.
    const platform::TextBlock& broken = cache.Get({"위\n<color=#FF0000>아래</color>", kSize, false, 0, 0});
    ASSERT_EQ(broken.lineWidths.size(), 2u);
    EXPECT_EQ(cache.Measure("위\n<color=#FF0000>아래</color>", kSize, false), broken.size);
    ASSERT_EQ(broken.spans.size(), 2u);
    EXPECT_FALSE(broken.spans[0].tinted);
    EXPECT_TRUE(broken.spans[1].tinted);
    EXPECT_EQ(broken.spans[1].line, 1);
}

TEST_F(UiRendererTest, OverflowShrinksThenCutsWithAnEllipsis) {
    platform::TextCache& cache = renderer->textCache();
    constexpr int kSize = 24;
    constexpr int kBoxHeight = 30;  // one line of 24 px text
    // Slightly too wide for one line at its size: it shrinks and stays whole.
    const std::string title = "공격력 포션 구매";
    const int width = cache.Measure(title, kSize, true).x;
    const platform::TextBlock& shrunk = cache.Get({title, kSize, true, width * 9 / 10, kBoxHeight});
    EXPECT_FALSE(shrunk.cut);
    EXPECT_LT(shrunk.pixelSize, kSize);
    EXPECT_GE(shrunk.pixelSize, static_cast<int>(kSize * platform::TextLayout::kShrinkFloor));
    EXPECT_EQ(shrunk.lineWidths.size(), 1u);
    EXPECT_LE(shrunk.size.x, width * 9 / 10);

    // Far too long even at the floor: cut to what fits, ending in "…".
    const std::string advice = "광고를 보면 보상을 두 배로 받을 수 있습니다. 지금 보시겠습니까? 하루에 다섯 번까지 볼 수 있습니다.";
    constexpr int kBoxWidth = 200;
    const platform::TextBlock& cut = cache.Get({advice, kSize, false, kBoxWidth, kBoxHeight});
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.lineWidths.size(), 1u);
    EXPECT_LE(cut.textureSize.x, kBoxWidth);
    EXPECT_LE(cut.size.y, kBoxHeight);
    EXPECT_GT(cut.size.x, kBoxWidth / 2);

    // On screen nothing of it lands outside its box.
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    ui.Label("Advice", canvas, advice, kCentre, glm::vec2(0.0f), glm::vec2(kBoxWidth, kBoxHeight), kSize);
    const Ink ink = InkOf(DrawScene(), Rect{{540.0f, 345.0f}, {740.0f, 375.0f}});
    EXPECT_GT(ink.inside, 100);
    EXPECT_EQ(ink.outside, 0);
}

TEST_F(UiRendererTest, ANewDrawCallOnlyWhenTheTextureChanges) {
    const Rect a{{100.0f, 100.0f}, {300.0f, 140.0f}};
    const Rect b{{100.0f, 200.0f}, {300.0f, 240.0f}};
    renderer->Begin(viewport());
    renderer->Rect(a, kRed);
    renderer->Rect(b, kRed);
    renderer->End();
    EXPECT_EQ(renderer->drawCalls(), 1);

    // Panels ride along the label texture before them: white, label one, label two.
    renderer->Begin(viewport());
    renderer->Rect(a, kRed);
    renderer->Text(a, "하나", 24.0f, Alignment::MiddleCenter, false, kWhite);
    renderer->Rect(b, kRed);
    renderer->Text(b, "둘", 24.0f, Alignment::MiddleCenter, false, kWhite);
    renderer->Rect(a, kRed);
    renderer->End();
    EXPECT_EQ(renderer->drawCalls(), 3);

    // The same label twice is one texture.
    renderer->Begin(viewport());
    renderer->Text(a, "하나", 24.0f, Alignment::MiddleCenter, false, kWhite);
    renderer->Rect(b, kRed);
    renderer->Text(b, "하나", 24.0f, Alignment::MiddleCenter, false, kWhite);
    renderer->End();
    EXPECT_EQ(renderer->drawCalls(), 1);
}

TEST_F(UiRendererTest, ImmediateOverlaysDrawOverWhatIsThereWithoutClearing) {
    Clear();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Begin(viewport());
    renderer->Rect(Rect{{0.0f, 0.0f}, {1280.0f, 720.0f}}, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f));
    renderer->Text(Rect{{0.0f, 0.0f}, {1280.0f, 100.0f}}, "불러오는 중", 28.0f, Alignment::MiddleCenter, true, kWhite);
    renderer->End();
    const Picture picture = Read();
    // Half-dark over blue; the note's ink in its box.
    EXPECT_NEAR(picture.at(640, 600).b, 128, 2);
    EXPECT_EQ(picture.at(640, 600).r, 0);
    const Ink ink = InkOf(picture, Rect{{0.0f, 0.0f}, {1280.0f, 100.0f}});
    EXPECT_GT(ink.inside, 100);
}

TEST_F(UiRendererTest, DrawsInTheLetterboxedViewportAtTheDrawableScale) {
    Open(GlProfile::Core33, 1600, 1000);
    const platform::Viewport fitted = viewport();
    ASSERT_EQ(fitted.y, 50);
    ASSERT_FLOAT_EQ(fitted.scale(), 1.25f);
    Clear();
    renderer->Begin(fitted);
    renderer->Rect(Rect{{0.0f, 0.0f}, {128.0f, 72.0f}}, kRed);
    renderer->End();
    const Picture rectangle = Read();
    EXPECT_GT(rectangle.at(80, 95).r, 200);   // (64, 36) logical
    EXPECT_EQ(rectangle.at(80, 25).r, 0);     // in the bar under the picture
    EXPECT_EQ(rectangle.at(170, 95).r, 0);    // right of the rectangle

    // The label is rasterised at 1.25 × its size, not stretched: its ink is 1.25 times as tall
    // as at scale 1 (a viewport of the logical size inside the same window).
    const auto inkHeight = [&](const platform::Viewport& view) {
        Clear();
        renderer->Begin(view);
        renderer->Text(Rect{{400.0f, 300.0f}, {880.0f, 420.0f}}, "가", 40.0f, Alignment::MiddleCenter, false, kWhite);
        renderer->End();
        const Ink ink = InkOf(Read(), Rect{{0.0f, 0.0f}, {1600.0f, 1000.0f}});
        return ink.max.y - ink.min.y + 1;
    };
    const int scaled = inkHeight(fitted);
    const int unscaled = inkHeight(platform::Viewport::Fit(1280, 720, 1280, 720));
    EXPECT_GT(unscaled, 20);
    EXPECT_NEAR(static_cast<float>(scaled), 1.25f * static_cast<float>(unscaled), 2.0f);
}

TEST_F(UiRendererTest, TheEsContextCompilesAndDraws) {
    Open(GlProfile::Es30);
    ASSERT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("OpenGL ES"), std::string::npos);
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    auto& potion = *ui.Panel("Potion", canvas, kCentre, glm::vec2(0.0f), glm::vec2(200.0f), kRed).GetComponent<engine::Image>();
    potion.SetFillMethod(engine::Image::FillMethod::Radial);
    potion.SetFillAmount(0.25f);
    ui.Label("Label", canvas, "보스 소환", kCentre, glm::vec2(0.0f, -200.0f), glm::vec2(200.0f, 60.0f), 24);
    const Picture picture = DrawScene();
    EXPECT_GT(picture.at(690, 410).r, 200);
    EXPECT_EQ(picture.at(590, 310).r, 0);
    EXPECT_GT(InkOf(picture, Rect{{540.0f, 130.0f}, {740.0f, 190.0f}}).inside, 200);
}

TEST_F(UiRendererTest, TheBattleHudComesOutWithThePlayersHealthBar) {
    testing_support::BattleHarness game;
    game.EnterNormalBattle();
    game.Frames(30);
    list.Capture(game.scene());
    const std::string dump = list.Dump();
    EXPECT_NE(dump.find("layer BattleCanvas"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"보스 소환\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"복귀\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"II\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("layer BaseCanvas"), std::string::npos) << dump;

    Clear();
    renderer->Draw(list, viewport());
    const Picture picture = Read();
    // The player's bar: 420 × 26 at the bottom centre, 40 px up, in the health colour
    // (0.86, 0.18, 0.16) at full health, its label in the middle.
    for (const int x : {440, 500, 780, 840}) {
        const glm::ivec4 p = picture.at(x, 40);
        EXPECT_NEAR(p.r, 219, 3) << x;
        EXPECT_NEAR(p.g, 46, 3) << x;
        EXPECT_NEAR(p.b, 41, 3) << x;
    }
    EXPECT_GT(InkOf(picture, Rect{{430.0f, 27.0f}, {850.0f, 53.0f}}).inside, 0);
    EXPECT_EQ(picture.at(640, 60).r, 0);  // just above the bar
    RecordProperty("drawCalls", renderer->drawCalls());
    RecordProperty("items", list.size());
}

TEST_F(UiRendererTest, AMissingFontIsNamedInTheError) {
    const std::string missing = "/nonexistent/fonts/NanumGothic.ttf";
    try {
        platform::TextCache cache(platform::FontFiles{missing, platform::FontFiles{}.bold});
        FAIL() << "a cache without its font was made";
    } catch (const platform::TextError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

}  // namespace
