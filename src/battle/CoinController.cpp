/*
 * Every enabling starts a timer that returns the coin to CoinVFX.
 */
#include "battle/CoinController.h"

#include "battle/CoinVFX.h"

void CoinController::OnEnable() {
    Invoke("ReUse", [this] { ReUse(); }, kShowSeconds);
}

void CoinController::ReUse() { CoinVFX::instance().ObjectReUse(gameObject()); }
