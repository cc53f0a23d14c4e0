#pragma once
// Scene-wide odds and ends every screen needs: the battle camera and its follower, the pause
// flag that the battle behaviours test, and the button click. At creation it keeps the device
// screen from sleeping. The pause flag stops the battle behaviours that look at it; it does not
// stop routines or game time.

#include "engine/Behaviour.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

class GameSystem : public engine::Behaviour {
public:
    static GameSystem& instance();

    engine::Camera* mainCam = nullptr;              // the battle camera
    engine::Behaviour* cameraController = nullptr;  // the camera follower of the battle field
    bool pause = false;
    engine::AudioSource* audioSource = nullptr;     // the button click

    void Awake() override;

    void Pause() { pause = true; }
    void UnPause() { pause = false; }
    void CameraFollowOn();
    void CameraFollowOff();
    // Every button handler of the game calls this first.
    void ButtonSound();
};
