#pragma once
// Looks over one frame of the interface as a careful player would and names what he would meet
// as a fault: a label whose text does not fit its box at its size in the game's fonts (it is
// drawn cut, ending in "…"), an element drawn partly off the screen, and a button on the screen
// that a press on part of it cannot reach because something drawn over it takes the press. A
// button hidden wholly under a panel is not shown, so it is no fault; nor is what a scroll view
// has scrolled out of its window, nor a damage number flying off the edge. It changes nothing.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/RectTransform.h"
#include "platform/TextLayout.h"
#include "platform/UiHitTest.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace platform {

class UiDrawList;

class UiAudit {
public:
    // Presses tried over each button: a grid of this many points across and up, inset from its
    // edges by a tenth of its size.
    static constexpr int kProbesAcross = 3;

    // Throws TextError naming a font file that cannot be read.
    explicit UiAudit(FontFiles fonts = {});

    // One line per fault of the frame `list` captured from `scene`: "cut", "off the screen" or
    // "covered", the object's name and, for a label, its text.
    std::vector<std::string> Check(const engine::Scene& scene, const UiDrawList& list);

private:
    // The buttons of the subtree that lie wholly inside `window` (the scroll views' windows around it).
    void CheckButtons(const engine::Scene& scene, const engine::GameObject& object,
                      const engine::RectTransform::Rect& window, std::vector<std::string>& faults);

    TextLayout layout_;
    UiHitTest hits_;
};

}  // namespace platform
