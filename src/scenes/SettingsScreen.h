#pragma once
// Builds the settings: the GameSetting behaviour bound to the scene's main light, the music and
// every other audio source of the scene (so it must be built after everything that plays a
// sound), the back key's Quit, the settings screen of the base (one row per setting: its name,
// ◀, the level, ▶; and the apply button) and the base button 설정 that opens it with the stored
// levels. Object names are stable: "SettingsMenu", "SettingsScreen", "SettingsApply", and per
// row "SettingLeft", "SettingValue" and "SettingRight" with the setting's number.

namespace engine {
class AudioSource;
class GameObject;
class Scene;
}  // namespace engine
class GameSetting;
class UiBuilder;

class SettingsScreen {
public:
    static GameSetting& Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas,
                              engine::AudioSource* music);
};
