#pragma once
// Puts the player into a normal battle at the selected stage and back to the base, directly:
// the player's and the adjutant's statistics from the growth screens, the spawner's normal
// mission, the battle canvases and camera, and on the way back a cleared field with everyone at
// home. It stands in for the base screen's
// entry and return sequences (with their fades, music and advertisement bonus) in the headless
// runner and the tests until those sequences exist.

class BattleSetUp {
public:
    static void EnterNormalBattle();
    static void ReturnToBase();
};
