#pragma once
// The game's icon, drawn in code: a round badge of the outpost at dusk (the evening sky, the
// low sun, the wall with its watchtower and a lit lamp) with a soft rim, on a clear ground. The
// window shows it and the installation puts it beside the desktop entry. It draws pixels only.

#include "platform/Screenshot.h"

namespace platform {

class AppIcon {
public:
    static constexpr int kInstalledSize = 256;  // pixels, the installed picture's side

    // A square picture of `size` pixels a side (at least 16).
    static Picture Draw(int size);
};

}  // namespace platform
