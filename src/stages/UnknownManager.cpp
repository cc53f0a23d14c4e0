#include "stages/UnknownManager.h"

#include <string>

#include "core/CurrencyManager.h"
#include "core/NumberFormat.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "ui/ScreenRefs.h"

namespace {

using screen::SetShown;
using screen::SetText;

}  // namespace

UnknownManager& UnknownManager::instance() { return engine::Scene::Current().Instance<UnknownManager>(); }

void UnknownManager::ReturnToBase_Popup(std::int32_t type) {
    const std::string area = NumberFormat::Integer(static_cast<std::int64_t>(currentStage) + 1);
    if (type == 2) {
        SetText(t_ReturnTitle, "임무를 포기하고 베이스로 복귀하시겠습니까?");
        SetShown(returnButton, true);
    } else if (type == 1) {
        SetText(t_ReturnTitle, "미확인 제 " + area + "구역 소탕 임무를 성공했습니다");
        SetShown(returnButton, false);
    } else if (type == 0) {
        SetText(t_ReturnTitle, "미확인 제 " + area + "구역 소탕 임무를 실패했습니다");
        SetShown(returnButton, false);
    }
    SetText(t_ReturnForce, CurrencyManager::ToCurrencyString(total_TakeForce));
    SetText(t_ReturnBlood, CurrencyManager::ToCurrencyString(total_TakeBlood));
    SetText(t_ReturnInsignia, CurrencyManager::ToCurrencyString(total_TakeInsignia));
    SetShown(returnPopup, true);
}
