#pragma once
// Shows and hides a panel by its scale instead of its active flag: a closed panel is scaled to
// nothing but stays active, so the routines and countdowns of what it holds keep running and
// its objects keep their state. It does not choose when to open or close.

#include "engine/Behaviour.h"

class ScaleController : public engine::Behaviour {
public:
    // Scale 1 on all three axes.
    void Open();
    // Scale 0 on all three axes; the object stays active.
    void Close();
};
