#pragma once
// The front-end library's side of the window: the desktop front end and, on first asking, the
// look over its interface, behind the program's `ScreenFrontEnd`. The library's entry point
// (`FrontEndLibrary::kEntryPoint`) makes it. It adds nothing to what the desktop front end draws, plays or reads.

#include <memory>

#include "app/ScreenFrontEnd.h"
#include "platform/DesktopFrontEnd.h"
#include "platform/UiAudit.h"

namespace engine {
class Runtime;
}  // namespace engine

class DesktopScreen final : public ScreenFrontEnd {
public:
    DesktopScreen(engine::Runtime& runtime, const platform::FrontEndSettings& settings);

    void BeforeFrame(double realSeconds) override;
    void Present() override;
    double Pace() override;
    void Draw() override;
    bool WritePicture(const std::filesystem::path& file, std::string& error) const override;
    std::vector<std::string> Audit(const engine::Scene& scene) override;

private:
    platform::DesktopFrontEnd frontEnd_;
    // Made at the first look: it opens the fonts, which a window that is only played never needs.
    std::unique_ptr<platform::UiAudit> audit_;
};
