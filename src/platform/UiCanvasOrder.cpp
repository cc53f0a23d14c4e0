#include "platform/UiCanvasOrder.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace platform {

void UiCanvasOrder::Collect(const engine::Scene& scene, std::vector<engine::Canvas*>& out) {
    out.clear();
    for (engine::Canvas* canvas : scene.registry().canvases()) {
        if (!canvas->drawn()) continue;
        // Insertion keeps ties in creation order and, unlike std::stable_sort, needs no buffer.
        auto at = out.end();
        while (at != out.begin() && (*(at - 1))->sortOrder() > canvas->sortOrder()) --at;
        out.insert(at, canvas);
    }
}

bool UiCanvasOrder::StartsLayer(const engine::GameObject& object) {
    return object.GetComponent<engine::Canvas>() != nullptr;
}

}  // namespace platform
