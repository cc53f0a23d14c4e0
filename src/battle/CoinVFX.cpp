#include "battle/CoinVFX.h"

#include <algorithm>

#include "battle/EnemyController.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

CoinVFX& CoinVFX::instance() { return engine::Scene::Current().Instance<CoinVFX>(); }

void CoinVFX::Awake() {
    // A scene without a coin template has an empty pool: kills simply show no coins.
    if (coinTemplate == nullptr || pool_Count <= 0) return;
    const auto count = static_cast<std::size_t>(pool_Count);
    coin_List.reserve(coin_List.size() + count);
    // Both lists can hold every effect, so placing and taking back never allocate mid-battle.
    ReadyList.reserve(ReadyList.size() + count);
    UsingList.reserve(UsingList.size() + count);
    const engine::Transform& pool = transform();
    const engine::Transform& shape = coinTemplate->transform();
    for (std::int32_t i = 0; i < pool_Count; ++i) {
        engine::GameObject& coin = scene().Instantiate(*coinTemplate, pool.TransformPoint(shape.localPosition()),
                                                       pool.rotation() * shape.localRotation(), &gameObject());
        coin.SetActive(false);
        coin_List.push_back(&coin);
        ReadyList.push_back(&coin);
    }
}

void CoinVFX::CoinSet(EnemyController& enemy) {
    if (ReadyList.empty()) return;
    engine::GameObject* coin = ReadyList.front();
    UsingList.push_back(coin);
    ReadyList.erase(ReadyList.begin());
    // The burst rises from a fixed height whatever the zombie's pose.
    const glm::vec3 at = enemy.transform().position();
    coin->transform().SetPosition(glm::vec3(at.x, kCoinHeight, at.z));
    coin->SetActive(true);
}

void CoinVFX::ObjectReUse(engine::GameObject& coin) {
    // Only an effect in use goes back to the free list, so a double return lists it once.
    auto used = std::find(UsingList.begin(), UsingList.end(), &coin);
    if (used != UsingList.end()) {
        UsingList.erase(used);
        ReadyList.push_back(&coin);
    }
    coin.SetActive(false);
}
