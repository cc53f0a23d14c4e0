#include "app/FrontEndLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/ContentLocation.h"

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

std::filesystem::path FindLibrary() {
    const std::filesystem::path programFolder = ContentLocation::ProgramFolder();
    if (programFolder.empty()) return {};
    for (const std::filesystem::path& folder : {programFolder, programFolder / FrontEndLibrary::kInstalled}) {
        std::error_code error;
        const std::filesystem::path file = (folder / FrontEndLibrary::kFileName).lexically_normal();
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return {};
}

}  // namespace

bool FrontEndLibrary::DisplayAvailable() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "offscreen") == 0) return true;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

std::unique_ptr<ScreenFrontEnd> FrontEndLibrary::Open(engine::Runtime& runtime,
                                                      const platform::FrontEndSettings& settings) {
    const std::filesystem::path file = FindLibrary();
    if (file.empty()) {
        throw std::runtime_error(std::string("the window's library ") + kFileName +
                                 " is neither beside the program nor in " + kInstalled + " from it");
    }
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error("the window's library cannot be loaded: " + std::string(dlerror()));
    void* entry = dlsym(library, kEntryPoint);
    if (!entry) {
        throw std::runtime_error(std::string("the window's library ") + file.string() + " has no " + kEntryPoint);
    }
    return std::unique_ptr<ScreenFrontEnd>(reinterpret_cast<Entry>(entry)(runtime, settings));
}
