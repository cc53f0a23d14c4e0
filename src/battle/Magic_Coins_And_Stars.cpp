/*
 * Two buttons each start a coroutine that shows one effect for a fixed time and then hides it. The
 * active flags, set by the coroutines and read in Update, stop a press from restarting an effect
 * still showing; the two effects may overlap.
 */
#include "battle/Magic_Coins_And_Stars.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenRefs.h"

namespace {
using screen::SetShown;
}  // namespace

void Magic_Coins_And_Stars::Awake() {
    SetShown(starsFX, false);
    SetShown(coinFX, false);
}

void Magic_Coins_And_Stars::Update() {
    const engine::Input& input = engine::Runtime::Get().input();
    if (input.GetButtonDown("Fire1") && !starsActive) StartRoutine(LaunchStars());
    if (input.GetButtonDown("Fire2") && !coinsActive) StartRoutine(LaunchCoins());
}

engine::Routine Magic_Coins_And_Stars::LaunchStars() {
    starsActive = true;
    SetShown(starsFX, true);
    co_await engine::Wait(kShowSeconds);
    SetShown(starsFX, false);
    starsActive = false;
}

engine::Routine Magic_Coins_And_Stars::LaunchCoins() {
    coinsActive = true;
    SetShown(coinFX, true);
    co_await engine::Wait(kShowSeconds);
    SetShown(coinFX, false);
    coinsActive = false;
}
