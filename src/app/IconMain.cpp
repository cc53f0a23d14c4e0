// outpost-icon FILE [SIZE]: writes the game's icon, drawn in code, as a PNG (for the
// installation's desktop entry).

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/AppIcon.h"

// Exits with 2 for wrong arguments, 1 when the PNG cannot be written and 0 when it was.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: outpost-icon FILE [SIZE]\n");
        return 2;
    }
    // Stays in place when no SIZE is given.
    int size = platform::AppIcon::kInstalledSize;
    if (argc == 3) {
        const std::string_view text(argv[2]);
        // The whole argument must be a number: reading 64px stops at the p, so `end` falls short
        // and it is refused.
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (failure != std::errc() || end != text.data() + text.size() || size < 16 || size > 4096) {
            std::fprintf(stderr, "outpost-icon: SIZE must be a number of pixels from 16 to 4096\n");
            return 2;
        }
    }
    std::string error;
    if (!platform::AppIcon::Draw(size).WritePng(argv[1], error)) {
        std::fprintf(stderr, "outpost-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
