#include "battle/EnemyHpBar.h"

#include "battle/SoftBar.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

EnemyHpBar& EnemyHpBar::instance() { return engine::Scene::Current().Instance<EnemyHpBar>(); }

void EnemyHpBar::Awake() {
    // A scene without a bar template has an empty pool: wounded zombies simply show no bar.
    if (barTemplate != nullptr) Pool().Fill(*this, *barTemplate, pool_Count);
}

SoftBar* EnemyHpBar::HpBarSet(EnemyController& /*enemy*/) {
    engine::GameObject* bar = Pool().Take();
    if (bar == nullptr) return nullptr;
    bar->SetActive(true);
    return bar->GetComponentInChildren<SoftBar>(true);
}

void EnemyHpBar::ObjectReUse(engine::GameObject& hpBar) {
    // A bar comes back at its zombie's death and again when the field is cleared soon after:
    // the pool frees it once, so it can never be handed to two zombies at once.
    Pool().GiveBack(hpBar);
    hpBar.SetActive(false);
}

ObjectPool<engine::GameObject> EnemyHpBar::Pool() { return {m_hpBarList, ReadyList, UsingList}; }
