#pragma once
// Marks an object whose transform a tween moves. A Transform is part of its object and hears
// nothing when the object is destroyed; a component does, so this one tells the scene's tweens
// to let go of the transform before it is gone. The tween system adds it on an object's first
// shake; it has no settings and does nothing else.

#include "engine/Component.h"

namespace engine {

class TweenTarget : public Cloneable<TweenTarget> {
protected:
    void OnDetaching() override;
};

}  // namespace engine
