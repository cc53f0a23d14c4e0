/*
 * Checks the desktop window end to end: injected mouse events go in, and button counts, callback
 * results and pixels read back from the drawn picture come out. The fixture's two overlapping
 * buttons show which layer took a click, and the advertising and payment overlays have to keep
 * clicks from both. Results of those overlays arrive in a later runtime frame, so the tests run
 * one before comparing. The last two tests start the built program as a child process and judge it
 * by its exit status, its output and the file it writes.
 */
#include "platform/DesktopFrontEnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Advertising.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/PurchaseService.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/DesktopPurchases.h"
#include "scenes/UiBuilder.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/WindowEvents.h"

namespace {

using platform::DesktopFrontEnd;

using testing_support::HiddenFrontEnd;
using testing_support::MouseButtonEvent;

// Two buttons on two canvases: "Under" (400×200 at the centre, canvas 0) and "Over" (100×100
// at the centre, canvas 5).
class DesktopFrontEndTest : public ::testing::Test {
protected:
    // Both buttons share the centre (640, 360), so there only the canvas order decides. "Under"
    // spans logical x 440..840 and "Over" 590..690, which leaves a strip on each side where just
    // the lower one can be hit.
    DesktopFrontEndTest() {
        UiBuilder ui(scene);
        engine::GameObject& low = ui.Canvas("Low", 0);
        ui.Button("Under", low, "아래", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(400.0f, 200.0f), [this] { ++under; });
        engine::GameObject& high = ui.Canvas("High", 5);
        ui.Button("Over", high, "위", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(100.0f, 100.0f), [this] { ++over; });
        scene.Begin();
    }

    // Takes window pixels, with y counted down from the top. Press and release land on the same
    // point, so a button there gets a complete click.
    void Click(int x, int y) {
        frontEnd.Inject(MouseButtonEvent(true, x, y));
        frontEnd.Inject(MouseButtonEvent(false, x, y));
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    // Needs the runtime at construction, so it stays declared below it.
    DesktopFrontEnd frontEnd{runtime, HiddenFrontEnd()};
    int under = 0;
    int over = 0;
};

TEST_F(DesktopFrontEndTest, ASquareWindowLetterboxesThePictureAndClicksStillLandOnTheirButtons) {
    frontEnd.window().SetSize(1000, 1000);
    frontEnd.Draw();
    const platform::Viewport& viewport = frontEnd.viewport();
    ASSERT_EQ(frontEnd.window().drawableWidth(), 1000);
    EXPECT_EQ(viewport.width, 1000);
    // 1000 × 720 / 1280 is 562.5, rounded to 563. That leaves 437 rows for the two bars, and half
    // of it, 218.5, is cut to 218 for y.
    EXPECT_EQ(viewport.height, 563);  // 16:9
    EXPECT_EQ(viewport.y, 218);
    EXPECT_EQ(runtime.screen().width, 1280);  // the game's screen stays logical

    Click(500, 500);  // the centre: both buttons, the higher canvas wins
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // "Over" reaches 50 logical pixels from the centre and "Under" 200, so 128 falls between the
    // two edges and the 256 of the next click falls beyond both.
    Click(500 - 100, 500);  // 128 logical pixels left of the centre: only the lower button
    EXPECT_EQ(under, 1);
    Click(500 - 200, 500);  // 256 logical pixels left: outside both
    Click(500, 100);        // in the bar above the picture
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);

    // The bars are black; the picture is not.
    const platform::Picture picture = frontEnd.ReadPicture();
    ASSERT_EQ(picture.width, 1000);
    ASSERT_EQ(picture.height, 1000);
    // Four bytes a pixel and 1000 pixels a row; the pointer is to the red byte, with green and
    // blue after it. The cast makes the index arithmetic unsigned and wide before it multiplies.
    const auto pixel = [&](int x, int y) { return &picture.rgba[(static_cast<std::size_t>(y) * 1000u + x) * 4u]; };
    // The bytes are unsigned, so a sum of 0 means all three are 0. The second point is background:
    // column 100 is logical x 128, left of where "Under" starts.
    EXPECT_EQ(pixel(500, 100)[0] + pixel(500, 100)[1] + pixel(500, 100)[2], 0);
    EXPECT_GT(pixel(100, 500)[0] + pixel(100, 500)[1] + pixel(100, 500)[2], 0);
}

TEST_F(DesktopFrontEndTest, TheAdvertisingOverlayCoversTheGameAndTakesItsClicks) {
    std::vector<engine::ShowResult> answers;
    runtime.advertising().Show("rewardedVideo", [&](engine::ShowResult result) { answers.push_back(result); });
    frontEnd.BeforeFrame(0.5);
    frontEnd.Draw();
    const platform::Picture covered = frontEnd.ReadPicture();
    Click(640, 360);
    // Both counters only go up, so a sum of 0 proves that neither button was clicked.
    EXPECT_EQ(over + under, 0);

    // The close button, top right.
    const glm::vec2 close = platform::DesktopAdvertising::CloseButton().center();
    // Screen rectangles count y up from the bottom and mouse events count it down from the top,
    // hence 720 - y. No scaling is needed while the window has the logical size of 1280×720.
    Click(static_cast<int>(close.x), static_cast<int>(720.0f - close.y));
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers, std::vector<engine::ShowResult>{engine::ShowResult::Skipped});
    Click(640, 360);
    EXPECT_EQ(over, 1);

    // Covered, the centre is the overlay's dark colour, not the button's.
    frontEnd.Draw();
    const platform::Picture open = frontEnd.ReadPicture();
    // Offset of the red byte of the middle pixel: 360 full rows of 1280 pixels, then 640 more,
    // times four bytes. Only this one channel is compared.
    const std::size_t centre = (360u * 1280u + 640u) * 4u;
    EXPECT_NE(covered.rgba[centre], open.rgba[centre]);
}

TEST_F(DesktopFrontEndTest, ThePaymentQuestionCoversTheGameAndOnlyItsButtonsAnswer) {
    std::vector<engine::PurchaseResult> answers;
    // Asks to buy the same product each time. Every result goes to the one list, so the list also
    // shows the order in which the questions were answered.
    const auto buy = [&] {
        runtime.purchases().Purchase({"cristal_1", "크리스탈 100개", "1,200원"},
                                     [&](engine::PurchaseResult result) { answers.push_back(result); });
    };
    // Turns a button's rectangle into the window pixel at its centre, flipping y. The casts drop
    // the fraction, which moves the point by less than a pixel.
    const auto windowPoint = [](const engine::RectTransform::Rect& box) {
        return std::pair{static_cast<int>(box.center().x), static_cast<int>(720.0f - box.center().y)};
    };
    buy();
    frontEnd.Draw();
    const platform::Picture asked = frontEnd.ReadPicture();
    Click(640, 360);  // the panel's middle: neither button, and the game's buttons under it see nothing
    Click(20, 20);    // the dimmed game around it
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(over + under, 0);
    EXPECT_TRUE(answers.empty());

    const auto [cancelX, cancelY] = windowPoint(platform::DesktopPurchases::CancelButton());
    Click(cancelX, cancelY);
    EXPECT_TRUE(answers.empty()) << "answered in a later frame, as a store would";
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers, std::vector<engine::PurchaseResult>{engine::PurchaseResult::Cancelled});

    buy();
    buy();  // one question at a time: the second fails at once
    const auto [payX, payY] = windowPoint(platform::DesktopPurchases::PayButton());
    Click(payX, payY);
    // One frame delivers both results. The second request was refused before the pay button was
    // clicked, so Failed comes ahead of Purchased.
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers, (std::vector<engine::PurchaseResult>{engine::PurchaseResult::Cancelled,
                                                            engine::PurchaseResult::Failed,
                                                            engine::PurchaseResult::Purchased}));
    // The same point was swallowed by the panel earlier; now it reaches "Over" again.
    Click(640, 360);
    EXPECT_EQ(over, 1) << "gone once answered";

    // While asked, the centre shows the question's panel, not the game's button.
    frontEnd.Draw();
    const platform::Picture open = frontEnd.ReadPicture();
    const std::size_t centre = (360u * 1280u + 640u) * 4u;
    EXPECT_NE(asked.rgba[centre], open.rgba[centre]);
}

TEST_F(DesktopFrontEndTest, TheScreenStaysAwakeWhileTheGameAsksAndTheBatteryIsReadFromTheSystem) {
    runtime.device().SetKeepScreenAwake(true);
    // The game's wish is only stored by the device until BeforeFrame passes it to SDL, so each
    // change needs this call before SDL is asked.
    frontEnd.BeforeFrame(1.0 / 60.0);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    runtime.device().SetKeepScreenAwake(false);
    frontEnd.BeforeFrame(1.0 / 60.0);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
    // Compared with the system's own reading rather than a fixed number, so the test holds on
    // machines with and without a battery.
    EXPECT_EQ(runtime.device().batteryLevel(), platform::DesktopDevice::BatteryLevel());
}

TEST(ScreenshotProgramTest, WritesAPngOfTheWindowsSize) {
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "shot.png").string();
    const testing_support::ProgramOutput run = testing_support::RunProgram(
        OUTPOST_BINARY, "--screenshot " + file + " --frames 30 --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(run.status, 0);
    std::ifstream in(file, std::ios::binary);
    // 24 bytes are just enough: the 8-byte signature, the first chunk's length and type (8 bytes),
    // then width and height (4 bytes each).
    std::string header(24, '\0');
    in.read(header.data(), 24);
    // Fails when the file could not be opened or is shorter than 24 bytes.
    ASSERT_TRUE(in);
    EXPECT_EQ(header.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first: 1280 is 0, 0, 5, 0, and 5 << 8 gives 1280.
    // Without the unsigned casts a byte of 128 or more could turn negative and spoil the other
    // bits.
    const auto big = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) | (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(big(16), 1280);  // IHDR width
    EXPECT_EQ(big(20), 720);   // and height
}

TEST(ScreenshotProgramTest, WithoutTheWindowsLibraryTheGamePlaysHeadlessAndRefusesAPicture) {
    // The program alone in a folder of its own: the window's library is neither beside it nor
    // in ../lib/outpost.
    testing_support::TempDir dir;
    // The extra "bin" level keeps ../lib inside the temporary folder as well, so a library
    // installed elsewhere is not found by that path.
    const std::filesystem::path program = dir.path() / "bin" / "outpost";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(OUTPOST_BINARY, program);
    // The content folder is named outright because the copied program has none beside it. The
    // leading space separates these options from the ones they are appended to.
    const std::string common = " --frames 30 --content-dir " + std::string(OUTPOST_CONTENT_DIR) + " --data-dir " +
                               (dir.path() / "data").string();

    const testing_support::ProgramOutput picture =
        testing_support::RunProgram(program.string(), "--screenshot " + (dir.path() / "shot.png").string() + common);
    EXPECT_EQ(picture.status, 4);
    EXPECT_NE(picture.err.find("--screenshot needs a window: the library outpost-frontend.so"), std::string::npos)
        << picture.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shot.png"));

    const testing_support::ProgramOutput played = testing_support::RunProgram(program.string(), "--summary json" + common);
    // The same options without --screenshot run to the end: a missing window stops the program
    // only when a picture was asked for.
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.err.find("playing headless"), std::string::npos) << played.err;
    EXPECT_NE(played.out.find("\"frames\":30"), std::string::npos) << played.out;
}

}  // namespace
