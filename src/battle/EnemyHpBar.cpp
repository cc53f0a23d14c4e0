#include "battle/EnemyHpBar.h"

#include <algorithm>

#include "battle/SoftBar.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

EnemyHpBar& EnemyHpBar::instance() { return engine::Scene::Current().Instance<EnemyHpBar>(); }

void EnemyHpBar::Awake() {
    // A scene without a bar template has an empty pool: wounded zombies simply show no bar.
    if (barTemplate == nullptr || pool_Count <= 0) return;
    const auto count = static_cast<std::size_t>(pool_Count);
    m_hpBarList.reserve(m_hpBarList.size() + count);
    // Both lists can hold every bar, so handing out and giving back never allocate mid-battle.
    ReadyList.reserve(ReadyList.size() + count);
    UsingList.reserve(UsingList.size() + count);
    const engine::Transform& pool = transform();
    const engine::Transform& shape = barTemplate->transform();
    for (std::int32_t i = 0; i < pool_Count; ++i) {
        // Each bar keeps the template's placement relative to the pool it hangs under.
        engine::GameObject& bar = scene().Instantiate(*barTemplate, pool.TransformPoint(shape.localPosition()),
                                                      pool.rotation() * shape.localRotation(), &gameObject());
        bar.SetActive(false);
        m_hpBarList.push_back(&bar);
        ReadyList.push_back(&bar);
    }
}

SoftBar* EnemyHpBar::HpBarSet(EnemyController& /*enemy*/) {
    if (ReadyList.empty()) return nullptr;
    engine::GameObject* bar = ReadyList.front();
    UsingList.push_back(bar);
    ReadyList.erase(ReadyList.begin());
    bar->SetActive(true);
    return bar->GetComponentInChildren<SoftBar>(true);
}

void EnemyHpBar::ObjectReUse(engine::GameObject& hpBar) {
    // A bar comes back at its zombie's death and again when the field is cleared soon after:
    // only the first return frees it, so it can never be handed to two zombies at once.
    auto used = std::find(UsingList.begin(), UsingList.end(), &hpBar);
    if (used != UsingList.end()) {
        UsingList.erase(used);
        ReadyList.push_back(&hpBar);
    }
    hpBar.SetActive(false);
}
