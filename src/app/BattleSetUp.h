#pragma once
// Puts the player into a normal battle at the selected stage and back to the base, directly:
// the statistics of a new player, the spawner's normal mission, the battle canvases and camera,
// and on the way back a cleared field with everyone at home. It stands in for the base screen's
// entry and return sequences (with their fades, music and advertisement bonus) in the headless
// runner and the tests until those sequences exist.

#include "scenes/BattleContent.h"

class BattleSetUp {
public:
    static void EnterNormalBattle(const NewPlayerStatistics& statistics);
    static void ReturnToBase();
};
