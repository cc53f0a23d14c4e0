/*
 * Shows the trained points of three statistics and spends unspent points on them. Nothing is
 * cached here: the progress store holds every count, and Refresh rereads it to fill the labels.
 * Plus checks the unspent balance, picks the store key and the player statistic for the pressed
 * type, writes both counts, then has PlayerInfomation and this screen refresh from the new values.
 */
#include "growth/StatusManager.h"

#include <string>

#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/Status_Type.h"
#include "growth/Stauts.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetText;

void SetPointsLabel(engine::Text* label, const char* title, const char* key) {
    SetText(label, std::string(title) + NumberFormat::Integer(GameStores::progress().GetInt(key, 0)));
}

}  // namespace

StatusManager& StatusManager::instance() { return engine::Scene::Current().Instance<StatusManager>(); }

void StatusManager::Awake() { Refresh(); }

void StatusManager::Refresh() {
    SetPointsLabel(t_shooting, "사격술 : ", StoreKey::Shooting);
    SetPointsLabel(t_fighting, "격투술 : ", StoreKey::Fighting);
    SetPointsLabel(t_concentration, "집중력 : ", StoreKey::Concentration);
    SetText(t_StatPoint, NumberFormat::Integer(GameStores::progress().GetInt(StoreKey::StatPoint, 0)));
}

void StatusManager::Plus(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    KeyValueStore& progress = GameStores::progress();
    const std::int32_t unspent = progress.GetInt(StoreKey::StatPoint, 0);
    // Checked before the type is looked at, so with no points left even an unknown type gets the
    // warning.
    if (unspent <= 0) {
        WarningManager::instance().Warning("스텟포인트가 부족합니다");
        return;
    }

    const char* key = nullptr;
    Stauts stat = Stauts::데미지;
    switch (static_cast<Status_Type>(type)) {
        case Status_Type::사격술:
            key = StoreKey::Shooting;
            stat = Stauts::데미지;
            break;
        case Status_Type::격투술:
            key = StoreKey::Fighting;
            stat = Stauts::생명력;
            break;
        case Status_Type::집중력:
            key = StoreKey::Concentration;
            stat = Stauts::치명타데미지;
            break;
        default:
            // An unknown type redraws the labels and leaves before either count is written, so no
            // point is lost.
            Refresh();
            return;
    }

    // Both counts must be stored before the refreshes below: with 3 unspent and shooting at 4, the
    // store then holds 5 and 2.
    progress.SetInt(key, progress.GetInt(key, 0) + 1);
    progress.SetInt(StoreKey::StatPoint, unspent - 1);
    PlayerInfomation::instance().Refresh(PlayerInfomation::RefreshType(stat));
    Refresh();
}
