/*
 * Finds the scene's instance, keeps the screen awake from creation, and switches the camera
 * follower or plays the click, doing nothing where the reference is null. Following and the pause
 * flag are independent: neither changes the other.
 */
#include "ui/GameSystem.h"

#include "engine/AudioSource.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

GameSystem& GameSystem::instance() { return engine::Scene::Current().Instance<GameSystem>(); }

void GameSystem::Awake() { engine::Runtime::Get().device().SetKeepScreenAwake(true); }

void GameSystem::CameraFollowOn() {
    if (cameraController != nullptr) cameraController->SetEnabled(true);
}

void GameSystem::CameraFollowOff() {
    if (cameraController != nullptr) cameraController->SetEnabled(false);
}

void GameSystem::ButtonSound() {
    if (audioSource != nullptr) audioSource->Play();
}
