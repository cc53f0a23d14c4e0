#include "battle/Magic_Coins_And_Stars.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace {
void Show(engine::GameObject* effect, bool shown) {
    if (effect != nullptr) effect->SetActive(shown);
}
}  // namespace

void Magic_Coins_And_Stars::Awake() {
    Show(starsFX, false);
    Show(coinFX, false);
}

void Magic_Coins_And_Stars::Update() {
    const engine::Input& input = engine::Runtime::Get().input();
    if (input.GetButtonDown("Fire1") && !starsActive) StartRoutine(LaunchStars());
    if (input.GetButtonDown("Fire2") && !coinsActive) StartRoutine(LaunchCoins());
}

engine::Routine Magic_Coins_And_Stars::LaunchStars() {
    starsActive = true;
    Show(starsFX, true);
    co_await engine::Wait(kShowSeconds);
    Show(starsFX, false);
    starsActive = false;
}

engine::Routine Magic_Coins_And_Stars::LaunchCoins() {
    coinsActive = true;
    Show(coinFX, true);
    co_await engine::Wait(kShowSeconds);
    Show(coinFX, false);
    coinsActive = false;
}
