#pragma once
// What a placed enemy takes from the battle mode it is placed in: its strength and what its
// kill pays. Each mode fills one for its zombies and one for its boss; a reward the mode never
// pays stays 0. The enemy copies it whole (EnemyController::TakeRecord), so no mode can leave a
// field of an earlier battle behind.

struct EnemyRecord {
    double maxHp = 0.0;
    double damage = 0.0;
    float runSpeed = 0.0f;  // world units per second
    double takeGold = 0.0;
    double takeExp = 0.0;
    double takeBlood = 0.0;
    double takeForce = 0.0;
    double takeInsignia = 0.0;
};
