#include "battle/CoinVFX.h"

#include "battle/EnemyController.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

CoinVFX& CoinVFX::instance() { return engine::Scene::Current().Instance<CoinVFX>(); }

void CoinVFX::Awake() {
    // A scene without a coin template has an empty pool: kills simply show no coins.
    if (coinTemplate != nullptr) Pool().Fill(*this, *coinTemplate, pool_Count);
}

void CoinVFX::CoinSet(EnemyController& enemy) {
    engine::GameObject* coin = Pool().Take();
    if (coin == nullptr) return;
    // The burst rises from a fixed height whatever the zombie's pose.
    const glm::vec3 at = enemy.transform().position();
    coin->transform().SetPosition(glm::vec3(at.x, kCoinHeight, at.z));
    coin->SetActive(true);
}

void CoinVFX::ObjectReUse(engine::GameObject& coin) {
    Pool().GiveBack(coin);
    coin.SetActive(false);
}

ObjectPool<engine::GameObject> CoinVFX::Pool() { return {coin_List, ReadyList, UsingList}; }
