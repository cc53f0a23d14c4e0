#pragma once
// Everything the main scene is built from that lives in the content folder: its sounds, the
// missions, the battle field and its looks, the growth screens, the cloud-save list and the
// shop's offers, each read and checked at once (a ContentError names the file and field). The
// program reads it ahead, while the service signs in, and builds the scene from it again after a
// cloud load without reading a file twice. It builds nothing and keeps no scene's state.

#include <vector>

#include "scenes/AudioContent.h"
#include "scenes/BattleContent.h"
#include "scenes/GrowthContent.h"
#include "scenes/ShopContent.h"
#include "scenes/VisualContent.h"
#include "server/ServerManager.h"
#include "stages/Mission.h"

struct MainSceneContent {
    AudioContent audio;
    std::vector<Mission> missions;
    BattleContent battle;
    VisualContent visuals;
    GrowthContent growth;
    std::vector<SaveElement> cloudSave;
    ShopContent shop;

    static MainSceneContent Load();
};
