/*
 * Passes the program's per-frame calls straight to the desktop front end and exports the function
 * that creates this object. The only state it adds is the interface audit, which is built once and
 * then checks the scene against the front end's current draw list.
 */
#include "app/DesktopScreen.h"

#include <type_traits>

#include "app/FrontEndLibrary.h"
#include "platform/Screenshot.h"

DesktopScreen::DesktopScreen(engine::Runtime& runtime, const platform::FrontEndSettings& settings)
    : frontEnd_(runtime, settings) {}

void DesktopScreen::BeforeFrame(double realSeconds) { frontEnd_.BeforeFrame(realSeconds); }

void DesktopScreen::Present() { frontEnd_.Present(); }

double DesktopScreen::Pace() { return frontEnd_.Pace(); }

void DesktopScreen::Draw() { frontEnd_.Draw(); }

bool DesktopScreen::WritePicture(const std::filesystem::path& file, std::string& error) const {
    return frontEnd_.ReadPicture().WritePng(file, error);
}

std::vector<std::string> DesktopScreen::Audit(const engine::Scene& scene) {
    if (!audit_) audit_ = std::make_unique<platform::UiAudit>();
    return audit_->Check(scene, frontEnd_.drawList());
}

// The library's one entry point, looked up by name when the program loads it.
extern "C" ScreenFrontEnd* OutpostOpenScreen(engine::Runtime& runtime, const platform::FrontEndSettings& settings) {
    // Ownership passes to the caller as a raw pointer; FrontEndLibrary::Open puts it into a
    // unique_ptr at once.
    return new DesktopScreen(runtime, settings);
}
// The symbol is found by name and cast, which checks no types, so a changed signature has to fail
// here at build time.
static_assert(std::is_same_v<decltype(&OutpostOpenScreen), FrontEndLibrary::Entry>,
              "the program calls the entry point through FrontEndLibrary::Entry");
