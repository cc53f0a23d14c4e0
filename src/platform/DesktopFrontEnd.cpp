/*
 * Joins the window, renderers, sound, input and desktop services to the engine's runtime. A frame
 * goes through BeforeFrame, which feeds events and time to the game, then Present, which draws the
 * scene and overlays, syncs the sound and swaps the buffers; Pace holds the loop to the target
 * rate and returns the time that passed. The viewport is fitted again at each stage because the
 * window can change size in between. Sound, advertising and purchases are optional, so their
 * pointers may be null and are tested before use.
 */
#include "platform/DesktopFrontEnd.h"

#include <algorithm>
#include <utility>

#include <glad/gl.h>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/UiDrawList.h"
#include "platform/UiRenderer.h"
#include "platform/WorldRenderer.h"
#include "platform/WorldSnapshot.h"

namespace platform {

namespace {

// The overlay of the desktop's rewarded video.
constexpr glm::vec4 kOverlayBack{0.03f, 0.04f, 0.06f, 0.96f};
constexpr glm::vec4 kOverlayTitle{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kOverlayCount{0.96f, 0.81f, 0.58f, 1.0f};
constexpr glm::vec4 kCloseBack{0.22f, 0.24f, 0.28f, 1.0f};
constexpr int kOverlayTitleSize = 72;
constexpr int kOverlayCountSize = 40;
constexpr int kCloseSize = 24;

// The payment question: a dimmed game under a finished panel.
constexpr glm::vec4 kPurchaseCover{0.0f, 0.0f, 0.0f, 0.62f};
constexpr glm::vec4 kPurchaseEdge{0.30f, 0.34f, 0.42f, 1.0f};
constexpr engine::Image::Finish kPurchasePanelFinish{16.0f, 2.0f, kPurchaseEdge, 22.0f, {0.0f, -6.0f}, {0.0f, 0.0f, 0.0f, 0.55f}};
constexpr engine::Image::Finish kPurchaseButtonFinish{10.0f, 1.5f, {0.42f, 0.48f, 0.58f, 1.0f}, 6.0f, {0.0f, -2.0f},
                                                      {0.0f, 0.0f, 0.0f, 0.55f}};
constexpr int kPurchaseQuestionSize = 30;
constexpr int kPurchaseLineSize = 24;

engine::RectTransform::Rect Box(glm::vec2 min, glm::vec2 max) {
    engine::RectTransform::Rect rect;
    rect.min = min;
    rect.max = max;
    return rect;
}

}  // namespace

// The window is made in the initialiser list because both renderers take it in their constructors.
DesktopFrontEnd::DesktopFrontEnd(engine::Runtime& runtime, const FrontEndSettings& settings)
    : runtime_(&runtime), window_(std::make_unique<Window>(settings.window)) {
    world_ = std::make_unique<WorldSnapshot>();
    worldRenderer_ = std::make_unique<WorldRenderer>(*window_);
    interface_ = std::make_unique<UiDrawList>();
    interfaceRenderer_ = std::make_unique<UiRenderer>(*window_);
    if (settings.sound) audio_ = std::make_unique<AudioPlayer>(settings.clips, settings.soundSeed);
    input_ = std::make_unique<InputPump>(runtime);
    input_->SetDrivesJoystick(settings.steering);
    device_ = std::make_unique<DesktopDevice>(runtime.device());
    // The runtime takes ownership of the service; the raw pointer kept here only observes it and
    // is valid only while the runtime holds that service. Purchases below work the same way.
    if (settings.advertising) {
        auto ads = std::make_unique<DesktopAdvertising>(runtime, settings.advertisingSeconds);
        advertising_ = ads.get();
        runtime.SetAdvertising(std::move(ads));
    }
    if (settings.purchases) {
        auto store = std::make_unique<DesktopPurchases>(runtime);
        purchases_ = store.get();
        runtime.SetPurchases(std::move(store));
    }
    // The overlays take presses before the game does, each while it shows.
    input_->SetOverlay([this](glm::vec2 at, bool released) {
        // The || stops at the first overlay that takes the press, so the payment question is asked
        // only when the video has declined it.
        return (advertising_ != nullptr && advertising_->HandlePress(at, released)) ||
               (purchases_ != nullptr && purchases_->HandlePress(at, released));
    });
    FitViewport();
    // Starts the clock, so the first Pace measures from here and not from zero.
    lastPace_ = SDL_GetPerformanceCounter();
}

DesktopFrontEnd::~DesktopFrontEnd() = default;

void DesktopFrontEnd::FitViewport() {
    viewport_ = Viewport::Fit(window_->drawableWidth(), window_->drawableHeight(), runtime_->screen().width,
                              runtime_->screen().height);
}

// Collects both sizes of the window: SDL reports the mouse in window units, while the viewport is
// in drawable pixels, and the two differ on high-density screens.
ScreenMapping DesktopFrontEnd::Mapping() const {
    ScreenMapping mapping;
    mapping.viewport = viewport_;
    SDL_GetWindowSize(window_->handle(), &mapping.windowWidth, &mapping.windowHeight);
    mapping.drawableWidth = window_->drawableWidth();
    mapping.drawableHeight = window_->drawableHeight();
    return mapping;
}

// Sends an event down the same path as a polled one, but handles it at once without SDL's queue.
void DesktopFrontEnd::Inject(const SDL_Event& event) {
    FitViewport();
    input_->Handle(event, Mapping());
}

// The order matters: all waiting events are handled first, then Apply passes the collected input
// on. The video counts down last, so a click on its close button in this frame wins over a
// countdown that would end in the same frame.
void DesktopFrontEnd::BeforeFrame(double realSeconds) {
    FitViewport();
    const ScreenMapping mapping = Mapping();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) input_->Handle(event, mapping);
    if (input_->TakeFullscreenToggle()) window_->ToggleFullscreen();
    // Closing the window ends the game as its own quit does: the stores are saved on the way out.
    if (input_->quitRequested()) runtime_->device().Quit();
    input_->Apply();
    device_->Update(SDL_GetTicks64());
    if (advertising_ != nullptr) advertising_->Update(realSeconds);
}

// Draws back to front: world, interface, overlay. Without a scene it returns early and draws
// nothing, overlays included.
void DesktopFrontEnd::Draw() {
    FitViewport();
    if (!runtime_->HasScene()) return;
    const engine::Scene& scene = runtime_->scene();
    world_->Capture(scene, *runtime_);
    worldRenderer_->Draw(*world_, viewport_);
    // The focused field and the pointer's looks are handed over before Capture, so that the list
    // it builds can take them into account.
    interface_->SetTextInput(input_->focusedField(), input_->composition());
    const InputPump::PointerLooks looks = input_->Looks();
    interface_->SetPointerLooks(looks.hovered, looks.pressed);
    interface_->Capture(scene);
    interfaceRenderer_->Draw(*interface_, viewport_);
    DrawOverlay();
}

void DesktopFrontEnd::DrawOverlay() {
    if (advertising_ != nullptr && advertising_->showing()) DrawAdvertising();
    if (purchases_ != nullptr && purchases_->showing()) DrawPurchase();
}

// Logical y grows upwards: on a screen 720 high the title takes y 360 to 480 and the countdown,
// below it, 260 to 340.
void DesktopFrontEnd::DrawAdvertising() {
    const float w = static_cast<float>(runtime_->screen().width);
    const float h = static_cast<float>(runtime_->screen().height);
    UiRenderer& ui = *interfaceRenderer_;
    ui.Begin(viewport_);
    ui.Rect(Box({0.0f, 0.0f}, {w, h}), kOverlayBack);
    ui.Text(Box({0.0f, h * 0.5f}, {w, h * 0.5f + 120.0f}), DesktopAdvertising::kTitle, kOverlayTitleSize,
            engine::Text::Alignment::MiddleCenter, true, kOverlayTitle);
    ui.Text(Box({0.0f, h * 0.5f - 100.0f}, {w, h * 0.5f - 20.0f}), advertising_->countdownText(), kOverlayCountSize,
            engine::Text::Alignment::MiddleCenter, true, kOverlayCount);
    const engine::RectTransform::Rect close = DesktopAdvertising::CloseButton();
    ui.Rect(close, kCloseBack);
    ui.Text(close, DesktopAdvertising::kCloseCaption, kCloseSize, engine::Text::Alignment::MiddleCenter, true,
            kOverlayTitle);
    ui.End();
}

void DesktopFrontEnd::DrawPurchase() {
    const float w = static_cast<float>(runtime_->screen().width);
    const float h = static_cast<float>(runtime_->screen().height);
    const engine::PurchaseRequest& request = purchases_->request();
    const engine::RectTransform::Rect panel = DesktopPurchases::Panel();
    // Makes a text row inside the panel, inset by 20 at each side; top is the distance down from
    // the panel's upper edge, hence the subtraction. The row at 84 with height 36 ends at 120,
    // which leaves 4 before the next one at 124.
    const auto line = [&](float top, float height) {
        return Box({panel.min.x + 20.0f, panel.max.y - top - height}, {panel.max.x - 20.0f, panel.max.y - top});
    };
    UiRenderer& ui = *interfaceRenderer_;
    ui.Begin(viewport_);
    ui.Rect(Box({0.0f, 0.0f}, {w, h}), kPurchaseCover);
    ui.Rect(panel, kOverlayBack, kPurchasePanelFinish);
    ui.Text(line(28.0f, 44.0f), DesktopPurchases::kQuestion, kPurchaseQuestionSize, engine::Text::Alignment::MiddleCenter,
            true, kOverlayTitle);
    ui.Text(line(84.0f, 36.0f), request.title, kPurchaseLineSize, engine::Text::Alignment::MiddleCenter, false,
            kOverlayTitle);
    ui.Text(line(124.0f, 36.0f), request.priceLabel, kPurchaseLineSize, engine::Text::Alignment::MiddleCenter, true,
            kOverlayCount);
    // Both buttons share one look, so the loop pairs each rectangle with its caption.
    for (const auto& [box, caption] : {std::pair{DesktopPurchases::PayButton(), DesktopPurchases::kPayCaption},
                                       std::pair{DesktopPurchases::CancelButton(), DesktopPurchases::kCancelCaption}}) {
        ui.Rect(box, kCloseBack, kPurchaseButtonFinish);
        ui.Text(box, caption, kCloseSize, engine::Text::Alignment::MiddleCenter, true, kOverlayTitle);
    }
    ui.End();
}

void DesktopFrontEnd::Present() {
    Draw();
    if (audio_ != nullptr && runtime_->HasScene()) audio_->Sync(runtime_->scene());
    window_->Swap();
}

// Reads the back buffer, whose contents are undefined after a swap, so the picture has to be taken
// between drawing and swapping.
Picture DesktopFrontEnd::ReadPicture() const {
    return Picture::ReadBackBuffer(window_->drawableWidth(), window_->drawableHeight());
}

// Waits until one period has passed since the last call, so time spent on the frame's work
// shortens the wait. A frame that already took longer returns without waiting.
double DesktopFrontEnd::Pace() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // A rate of zero or less counts as 1, which keeps the division below valid.
    const int target = std::max(1, runtime_->quality().targetFrameRate);
    const double period = 1.0 / target;
    // Sleep most of what is left, then wait out the last millisecond.
    for (;;) {
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - lastPace_) / frequency;
        const double left = period - elapsed;
        if (left <= 0.0) break;
        // SDL_Delay can sleep longer than asked, so 1 ms is held back: with 10 ms left it sleeps
        // 9. At 2 ms or less the loop spins on the counter instead.
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    }
    // The clock is read again so that the result includes any overshoot. The next period starts
    // from this moment, so a late frame is not made up for by shorter ones.
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double seconds = static_cast<double>(now - lastPace_) / frequency;
    lastPace_ = now;
    return seconds;
}

int DesktopFrontEnd::drawCalls() const { return worldRenderer_->stats().drawCalls + interfaceRenderer_->drawCalls(); }

}  // namespace platform
