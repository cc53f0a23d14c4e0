#include "engine/VerticalLayout.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

void VerticalLayout::Arrange() {
    int slot = 0;
    for (Transform* child : transform().children()) {
        GameObject& object = child->gameObject();
        if (!object.activeSelf()) continue;
        auto* rect = object.GetComponent<RectTransform>();
        if (rect == nullptr) continue;
        // Anchored at the node's top centre, so the place is the same whatever the node's height.
        rect->SetAnchorMin(glm::vec2(0.5f, 1.0f));
        rect->SetAnchorMax(glm::vec2(0.5f, 1.0f));
        rect->SetPivot(glm::vec2(0.5f));
        const float x = rect->anchoredPosition().x;
        rect->SetAnchoredPosition(glm::vec2(x, -top - pitch * (static_cast<float>(slot) + 0.5f)));
        ++slot;
    }
}

}  // namespace engine
