#include "stages/MissionManager.h"

#include "engine/Scene.h"

MissionManager& MissionManager::instance() { return engine::Scene::Current().Instance<MissionManager>(); }

std::int32_t MissionManager::FinalTarget(std::size_t index) const {
    if (index >= Missions.size() || Missions[index].values.empty()) return 0;
    return Missions[index].values.back();
}
