#pragma once
// A value bar: the filled image shows value / maximum and an optional label reads
// "value / maximum" in the short currency form. It shows the player's health and every
// enemy's; an enemy bar also carries the billboard that keeps it over its zombie. The bar only
// displays what its owner tells it; it keeps no value of its own.

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class Billboard;

class SoftBar : public engine::Cloneable<SoftBar, engine::Behaviour> {
public:
    engine::Image* mainBar = nullptr;
    engine::Text* t_Value = nullptr;  // optional
    bool ready = true;
    Billboard* follow = nullptr;
    engine::RoutineHandle valueChanging;

    void RemapReferences(const engine::CloneMap& map) override;

    // Shows `value` of `maxValue`; stops a running bar animation.
    void Initialize(double maxValue, double value);
    // Shows the value that remains after the caller takes `decreaseValue` off `value`.
    void DirectValueChange(double maxValue, double value, double decreaseValue);
    // Rewrites the bar without touching a running animation.
    void DirectRferesh(double maxValue, double value);
};
