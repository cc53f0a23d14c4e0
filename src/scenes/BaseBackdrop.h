#pragma once
// The picture behind the base's screens and the login: the outpost at dusk, drawn from plain
// coloured panels: a sky fading from night blue to the orange of a low sun, far hills, the
// outpost's wall with its watchtower and sandbags, and a sentry's silhouette on the wall. It is
// scenery only: the first element of its canvas, so every control lies over it, and no button.

namespace engine {
class GameObject;
}
class UiBuilder;

class BaseBackdrop {
public:
    // Builds the picture as the first child of `canvas`.
    static engine::GameObject& Build(UiBuilder& ui, engine::GameObject& canvas);
};
