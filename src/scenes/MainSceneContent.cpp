/*
 * Fills the content record by position, so the loads must stay in the order the struct declares
 * its members.
 */
#include "scenes/MainSceneContent.h"

#include "scenes/CloudSaveContent.h"
#include "scenes/MissionContent.h"

MainSceneContent MainSceneContent::Load() {
    return MainSceneContent{AudioContent::Load(),  MissionContent::Load(), BattleContent::Load(),
                            VisualContent::Load(), GrowthContent::Load(),  CloudSaveContent::Load(),
                            ShopContent::Load()};
}
