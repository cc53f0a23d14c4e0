/*
 * Decides from environment variables whether a window is possible, and creates the window through
 * a function looked up in a separate library.
 */
#include "app/FrontEndLibrary.h"

#include <cstdlib>
#include <cstring>

#include "app/ProgramLibrary.h"

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool FrontEndLibrary::DisplayAvailable() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        // Other driver names decide nothing here and still need a display variable.
        if (std::strcmp(driver, "offscreen") == 0) return true;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

std::unique_ptr<ScreenFrontEnd> FrontEndLibrary::Open(engine::Runtime& runtime,
                                                      const platform::FrontEndSettings& settings) {
    const auto open = reinterpret_cast<Entry>(ProgramLibrary::Entry(kFileName, kEntryPoint));
    return std::unique_ptr<ScreenFrontEnd>(open(runtime, settings));
}
