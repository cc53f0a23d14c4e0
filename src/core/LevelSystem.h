#pragma once
// The player's level (1 to 220) and experience. The level follows from the total experience
// and the experience table; every level gained above 1 grants three stat points. At start-up it
// recomputes the level from the stored experience and repairs a stat-point allowance that does
// not add up; kills in normal battles add experience, stored at once. It shows the level, the
// percentage to the next level and the experience bar; screens that follow the level (the
// stat points) are told through `onLevelUp`, not drawn here.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class LevelSystem : public engine::Behaviour {
public:
    // The highest level; experience freezes there.
    static constexpr std::int32_t kMaxLevel = 220;
    // Stat points granted per level gained.
    static constexpr std::int32_t kPointsPerLevel = 3;

    static LevelSystem& instance();

    float exp_Percent = 0.0f;
    std::int32_t level = 1;
    double exp = 0.0;
    engine::Image* xpBar = nullptr;
    std::vector<engine::Text*> t_level;
    engine::Text* t_exp = nullptr;
    engine::GameObject* levelUpPopup = nullptr;   // referenced, never shown by the rules
    engine::GameObject* levelUpEffect = nullptr;  // referenced, never shown by the rules
    engine::Text* t_StatPoint = nullptr;          // referenced, never written by the rules
    // Called once for every level gained, after the new points are stored: the scene sets it to
    // refresh the stat-point screen, which the level system knows nothing of.
    std::function<void()> onLevelUp;

    // The start-up: level from the stored experience, display, stat-point repair.
    void Awake() override;

    // A normal-battle kill worth `Exp` experience.
    void OnEnemyKilled(double Exp);
    // Applies level-ups, stores the experience and refreshes the display.
    void UpdateXP();
    // Writes the level into every level label.
    void LevelRefresh();

    // The stat-point allowance of `level`: 3 per level above 1 plus the bonus points.
    static std::int32_t Allowance(std::int32_t level, std::int32_t bonusPoints);

private:
    // The level that `exp` reaches in the experience table.
    std::int32_t LevelForExperience() const;
    // The level of the table's last row, where the level stops.
    static std::int32_t TopLevel();
    // The percentage label and the bar: progress to the next level, or empty where there is none.
    void ShowProgress();
    // Shooting + Fighting + Concentration as stored.
    static std::int32_t SpentStatPoints();
    // Makes the spent and unspent points add up to the allowance of `level`.
    void RepairStatPoints();
};
