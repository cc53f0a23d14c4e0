#pragma once
// What the autoplaying player does at the base between battles: he shops first
// (AutoplayShopper), then spends his stat points (two on shooting for one on fighting), buys
// weapon-lab levels where gold goes furthest (damage first, then health, then the rest), learns
// and levels bullets and the rifleman with blood samples and condensed force, and draws
// textbooks with his crystals. It presses only what a player could press, and only when he can
// pay, so no refusal is ever shown.

#include "app/AutoplayShopper.h"

class AutoplaySpender {
public:
    void SpendAll();

private:
    AutoplayShopper shopper_;

    void SpendStatPoints();
    void BuyWeaponLevels();
    void BuyBullets();
    void BuySoldiers();
    void BuyTextbooks();
};
