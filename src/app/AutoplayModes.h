#pragma once
// What the autoplaying player does with the two modes that open with his level. At the base he
// opens their windows through the base's buttons: in the base-defence window (level 50) he
// researches the turret with his iron and enters while the day's entries last; in the
// unknown-area window (level 20) he picks the highest unlocked area whose zombies are within his
// reach and the highest boost his maps pay for, and enters. After such a battle he reads the
// mode's result popup and presses its return button. Fighting, the normal stages, spending and
// the missions are AutoplayBot's and AutoplaySpender's; this class only presses what a player
// presses in the modes' windows and popups.

#include <cstdint>

class StageManager;

class AutoplayModes {
public:
    // At the base, ready to go out: opens a mode's window and presses its entry when a mode is
    // open to him and worth entering; true when an entry was pressed. Otherwise every mode
    // window is closed again and the normal battle is his.
    bool EnterAMode();
    // Closes the mode windows left open at the base (the base-defence window stays open through
    // its battle and shows again on the return).
    void CloseWindows();

    // The battle he is in is one of the two modes.
    static bool InAMode(const StageManager& stages);
    // The result popup of the mode he is fighting is showing.
    static bool ResultShowing();
    // The unknown-area mission is won: its boss is down and the result popup is on its way.
    static bool MissionCleared();
    // Presses the battle's return button: the mode's popup opens in its abandon form.
    static void Abandon();
    // Presses the return button of the mode's result popup.
    static void PressReturn();

    // How a mode battle ended. After a failed unknown-area mission he stays below that area
    // until his damage has grown.
    void BattleEnded(bool won);

private:
    bool EnterBaseDefense();
    // Turret levels with his iron, the cheaper research first.
    void Research();
    bool EnterUnknownArea();
    // Browses to the highest unlocked area within his reach; false when not even the first is.
    bool ChooseArea();
    // Browses the boost to the highest his maps pay for.
    void ChooseBoost();

    std::int32_t failedArea_ = -1;  // the area of the last failed mission, -1 when none
    double damageAtFailure_ = 0.0;
};
