#pragma once
// What the world renderer drew in its last frame: draw calls and instances per model key and
// in total, split by pass, and whether the shadow pass ran. Tests and benches read it; the
// renderer refills it every frame, reusing its storage.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct WorldKeyStats {
    std::string key;
    int drawCalls = 0;  // shadow and main pass together
    int instances = 0;  // drawn in the main pass
};

struct WorldDrawStats {
    int drawCalls = 0;        // every pass
    int shadowDrawCalls = 0;  // the shadow pass's share
    int instances = 0;        // main pass
    bool shadowPass = false;
    int shadowMapSize = 0;    // texels on a side, 0 without a shadow pass
    std::vector<WorldKeyStats> keys;  // keys seen so far; zeros for those not drawn this frame
    // Milliseconds from the start of a pass to the end of its rendering, measured only while
    // the renderer's pass timing is on.
    double shadowPassMs = 0.0;
    double mainPassMs = 0.0;

    const WorldKeyStats* Find(std::string_view key) const {
        for (const WorldKeyStats& entry : keys) {
            if (entry.key == key) return &entry;
        }
        return nullptr;
    }
    int InstancesOf(std::string_view key) const {
        const WorldKeyStats* entry = Find(key);
        return entry != nullptr ? entry->instances : 0;
    }
    int DrawCallsOf(std::string_view key) const {
        const WorldKeyStats* entry = Find(key);
        return entry != nullptr ? entry->drawCalls : 0;
    }
};

}  // namespace platform
