#pragma once
// The power-saving mode of the battle: after the chosen time without input it fades in a screen
// of its own (clock, battery, title), switches the main camera and the listed canvases off and
// mutes the sound; its control, or the return to the base, switches everything back on. No
// countdown runs at the base.

#include <vector>

#include <glm/vec4.hpp>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace engine {
class Canvas;
class GameObject;
class Image;
class Text;
}  // namespace engine

class SaveMode : public engine::Behaviour {
public:
    // Seconds of each colour fade into and out of the mode.
    static constexpr float kFadeSeconds = 0.5f;

    static SaveMode& instance();

    float SaverTime = 5.0f;
    bool counting = false;
    bool inLobby = true;  // the game begins at the base
    bool saveMode = false;
    engine::RoutineHandle countStart;
    engine::RoutineHandle currentTimeCount;
    std::vector<engine::Canvas*> m_Canvas;
    engine::GameObject* saveModeUI = nullptr;
    engine::Image* background = nullptr;
    std::vector<engine::Image*> images;
    engine::Text* t_battery = nullptr;
    engine::Text* t_time = nullptr;
    engine::Text* t_title = nullptr;
    glm::vec4 time_OnColor{1.0f};
    glm::vec4 time_OffColor{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec4 background_OnColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 background_OffColor{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 onColor{1.0f};
    glm::vec4 offColor{1.0f, 1.0f, 1.0f, 0.0f};

    // The input watch.
    void Update() override;

    void TimeSet(float time);
    void TimeCountStart();
    void TimeCountStop();
    void SaveModeOn();
    void SaveModeOff();

    engine::Routine CountStart();
    engine::Routine CurrentTimeCount();

private:
    // Stops the running countdown, if any, and starts a new one from SaverTime.
    void RestartCountdown();
};
