// The settings on a small scene: the main light, the music, two sound effects, the power-saving
// mode and the alert. What each stored level puts into effect at the start, the arrows, and Apply.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Text.h"
#include "settings/GameSetting.h"
#include "settings/SaveMode.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningController.h"

namespace {

using engine::LightShadows;
using engine::ShadowResolution;
using testing_support::GameHarness;

// The alert that Apply leaves, whether or not a level was changed.
constexpr const char* kSaved = "설정이 저장 되었습니다";

// Everything the settings put into effect, as a test reads it back.
struct Effects {
    int frameRate;
    // Number of times the texture size is halved, so 0 is the full size and a larger value looks
    // coarser.
    int textureLimit;
    LightShadows shadows;
    ShadowResolution resolution;
    // Seconds without input before the power-saving mode starts.
    float delay;
    float sfx;
    float bgm;
};

class GameSettingTest : public ::testing::Test {
protected:
    // Builds the scene by hand and wires the references that GameSetting uses. The scene does not
    // begin here, so each test can store levels first and have them read at the start.
    GameSettingTest() {
        engine::Scene& scene = game.scene();
        GameSystem& system = scene.CreateObject("GameSystem").AddComponent<GameSystem>();
        system.mainCam = &scene.CreateObject("Camera").AddComponent<engine::Camera>();
        alerts = &scene.CreateObject("Alerts").AddComponent<WarningController>();
        alerts->label = &game.Label("Alert");
        saveMode = &scene.CreateObject("SaveMode").AddComponent<SaveMode>();
        saveMode->saveModeUI = &scene.CreateObject("SaveModeUI");
        // The power-saving screen starts hidden, so a later activeSelf() of true means that the
        // countdown ran out.
        saveMode->saveModeUI->SetActive(false);
        light = &scene.CreateObject("Sun").AddComponent<engine::Light>();
        music = &scene.CreateObject("Music").AddComponent<engine::AudioSource>();
        for (const char* name : {"Click", "Rifle"}) effects.push_back(&scene.CreateObject(name).AddComponent<engine::AudioSource>());
        settings = &scene.CreateObject("Settings").AddComponent<GameSetting>();
        settings->mainLight = light;
        settings->bgm = music;
        settings->sfx = effects;
        // Pointers to the label members themselves, so that the loop below can fill each one with
        // a label of its own.
        engine::Text** labels[] = {&settings->frame_Text,      &settings->t_saveMode, &settings->texture_Text,
                                   &settings->shadow_Text,     &settings->screenMove_Text, &settings->sfx_Text,
                                   &settings->bgm_Text};
        for (engine::Text** label : labels) *label = &game.Label("Setting");
        // What the device ran with before the settings took over.
        Preset();
    }

    // Puts every observed value on something no level produces as a whole set: 45 frames, texture
    // limit 7, a delay of 5 seconds. A value still at its preset was therefore not touched by the
    // settings.
    void Preset() {
        game.runtime().quality().targetFrameRate = 45;
        game.runtime().quality().masterTextureLimit = 7;
        light->SetShadows(LightShadows::Soft);
        light->SetShadowResolution(ShadowResolution::High);
        saveMode->SaverTime = 5.0f;
        for (engine::AudioSource* source : effects) source->SetVolume(0.5f);
        music->SetVolume(0.7f);
    }
    // The same values as in Preset(); the two have to be changed together, or the tests that
    // expect no effect fail.
    static constexpr Effects kPreset{45, 7, LightShadows::Soft, ShadowResolution::High, 5.0f, 0.5f, 0.7f};

    void ExpectEffects(const Effects& expected) {
        EXPECT_EQ(game.runtime().quality().targetFrameRate, expected.frameRate);
        EXPECT_EQ(game.runtime().quality().masterTextureLimit, expected.textureLimit);
        EXPECT_EQ(light->shadows(), expected.shadows);
        EXPECT_EQ(light->shadowResolution(), expected.resolution);
        EXPECT_EQ(saveMode->SaverTime, expected.delay);
        // Both sound effects are checked, so a setting that reached only the first source would
        // fail.
        for (const engine::AudioSource* source : effects) EXPECT_EQ(source->volume(), expected.sfx);
        EXPECT_FLOAT_EQ(music->volume(), expected.bgm);
    }
    std::string Shown(std::int32_t type) const {
        // The order follows the setting numbers, because the type is used as the index below. A
        // new or moved setting number needs the same change here.
        const engine::Text* labels[] = {settings->frame_Text,  settings->t_saveMode,      settings->texture_Text,
                                        settings->shadow_Text, settings->screenMove_Text, settings->sfx_Text,
                                        settings->bgm_Text};
        return labels[type]->text();
    }

    GameHarness game;
    WarningController* alerts = nullptr;
    SaveMode* saveMode = nullptr;
    engine::Light* light = nullptr;
    engine::AudioSource* music = nullptr;
    std::vector<engine::AudioSource*> effects;
    GameSetting* settings = nullptr;
};

TEST_F(GameSettingTest, AFreshInstallationRunsAtItsFirstLevels) {
    game.Begin();
    // With no key stored each setting counts as level 0. All seven values differ from the preset,
    // apart from nothing being left over, so the start must have written each of them.
    ExpectEffects({60, 0, LightShadows::Hard, ShadowResolution::VeryHigh, 60.0f, 1.0f, 0.1f});
}

TEST_F(GameSettingTest, EachStoredLevelIsPutIntoEffectAtTheStart) {
    struct Case {
        const char* key;
        int level;
        Effects effects;
    };
    // The effects of level 0 throughout. Each case below changes only what its own setting
    // governs, and the rest must stay at these values.
    constexpr Effects kFirst{60, 0, LightShadows::Hard, ShadowResolution::VeryHigh, 60.0f, 1.0f, 0.1f};
    // Copies the first levels and lets the case alter the copy, so that a row names only its
    // differences.
    const auto with = [&](auto change) {
        Effects changed = kFirst;
        change(changed);
        return changed;
    };
    // The levels do not run in order of quality. Texture level 1 has limit 2 and level 2 has limit
    // 1, and shadow level 1 switches shadows off while 2 and 3 are low and medium.
    const std::vector<Case> cases = {
        {SettingKey::FrameSetting, 1, with([](Effects& e) { e.frameRate = 30; })},
        {SettingKey::TextureSetting, 1, with([](Effects& e) { e.textureLimit = 2; })},
        {SettingKey::TextureSetting, 2, with([](Effects& e) { e.textureLimit = 1; })},
        {SettingKey::ShadowSetting, 1, with([](Effects& e) { e.shadows = LightShadows::None; e.resolution = ShadowResolution::High; })},
        {SettingKey::ShadowSetting, 2, with([](Effects& e) { e.resolution = ShadowResolution::Low; })},
        {SettingKey::ShadowSetting, 3, with([](Effects& e) { e.resolution = ShadowResolution::Medium; })},
        {SettingKey::SaveModeSetting, 1, with([](Effects& e) { e.delay = 300.0f; })},
        {SettingKey::SaveModeSetting, 2, with([](Effects& e) { e.delay = 600.0f; })},
        {SettingKey::SaveModeSetting, 3, with([](Effects& e) { e.delay = 1800.0f; })},
        {SettingKey::SaveModeSetting, 4, with([](Effects& e) { e.delay = 3600.0f; })},
        {SettingKey::SFXSetting, 1, with([](Effects& e) { e.sfx = 0.0f; })},
        {SettingKey::BGMSetting, 1, with([](Effects& e) { e.bgm = 0.0f; })},
    };
    game.Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.level));
        game.settings().SetInt(c.key, c.level);
        // Without this the effects of the previous case would still be in place, and a setting
        // that did nothing could pass.
        Preset();
        settings->Awake();  // the next start of the main scene
        ExpectEffects(c.effects);
        // The next case has to find this setting at level 0 again.
        game.settings().DeleteKey(c.key);
    }
}

TEST_F(GameSettingTest, AStoredLevelOutsideItsSettingChangesNothing) {
    for (const char* key : {SettingKey::FrameSetting, SettingKey::TextureSetting, SettingKey::ShadowSetting,
                            SettingKey::SaveModeSetting, SettingKey::SFXSetting, SettingKey::BGMSetting}) {
        // No setting has ten levels, so 9 lies above the range of each one.
        game.settings().SetInt(key, 9);
    }
    // Replaces the 9 stored in the loop, so the texture setting covers the range below zero.
    game.settings().SetInt(SettingKey::TextureSetting, -1);
    game.Begin();
    ExpectEffects(kPreset);

    // The screen shows no label for it; the next arrow starts the setting over.
    settings->frame_Text->SetText("before");
    settings->UIRefresh();
    EXPECT_EQ(Shown(GameSetting::kFrame), "before");
    // A step right from 9 lands on level 0, the 60 FPS level, and not on 10.
    settings->RightArrow(GameSetting::kFrame);
    EXPECT_EQ(Shown(GameSetting::kFrame), "60FPS");
    // A step left from -1 falls below zero and wraps to the last level, 2, whose label is 중.
    settings->LeftArrow(GameSetting::kTexture);
    EXPECT_EQ(Shown(GameSetting::kTexture), "중");
}

TEST_F(GameSettingTest, TheArrowsWrapAndTheTwoLevelSettingsToggle) {
    struct Case {
        std::int32_t type;
        bool right;
        std::vector<const char*> labels;  // after each press, from level 0
    };
    // Each list ends with the label of level 0, so it covers one full round. For shadows to the
    // left this is 3, 2, 1, 0, shown as 중, 하, 없음, 상.
    const std::vector<Case> cases = {
        {GameSetting::kTexture, true, {"하", "중", "상"}},
        {GameSetting::kTexture, false, {"중", "하", "상"}},
        {GameSetting::kShadow, true, {"없음", "하", "중", "상"}},
        {GameSetting::kShadow, false, {"중", "하", "없음", "상"}},
        {GameSetting::kFrame, true, {"30FPS", "60FPS"}},
        {GameSetting::kSaveMode, false, {"1시간", "30분", "10분", "5분", "1분"}},
        {GameSetting::kScreenMove, true, {"꺼짐", "켜짐"}},
        {GameSetting::kSfx, false, {"꺼짐", "켜짐"}},
        {GameSetting::kBgm, true, {"꺼짐", "켜짐"}},
    };
    game.Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.right ? " right" : " left"));
        // Loads the stored levels into the screen. Nothing is stored here, so each case starts
        // from level 0.
        settings->UIRefresh();
        for (const char* label : c.labels) {
            if (c.right) {
                settings->RightArrow(c.type);
            } else {
                settings->LeftArrow(c.type);
            }
            EXPECT_EQ(Shown(c.type), label);
        }
    }
    // Arrows store nothing and put nothing into effect.
    for (std::int32_t type = 0; type < GameSetting::kSettingCount; ++type) {
        // The labels moved, but the choice lives only in the component until Apply is called.
        EXPECT_FALSE(game.settings().HasKey(GameSetting::Key(type)));
    }
    ExpectEffects({60, 0, LightShadows::Hard, ShadowResolution::VeryHigh, 60.0f, 1.0f, 0.1f});
}

TEST_F(GameSettingTest, LeavingWithoutApplyKeepsTheStoredLevels) {
    game.settings().SetInt(SettingKey::ShadowSetting, 2);
    game.Begin();
    settings->UIRefresh();
    EXPECT_EQ(Shown(GameSetting::kShadow), "하");
    // The two presses move the shadow from level 2 to 3 and the sound effects from 0 to 1, both
    // without Apply.
    settings->RightArrow(GameSetting::kShadow);
    settings->RightArrow(GameSetting::kSfx);
    EXPECT_EQ(Shown(GameSetting::kShadow), "중");

    settings->UIRefresh();  // the screen opened again
    EXPECT_EQ(Shown(GameSetting::kShadow), "하");
    EXPECT_EQ(Shown(GameSetting::kSfx), "켜짐");
    // The pending level is back at the stored one too, not just its label. Otherwise a later Apply
    // would store the abandoned choice.
    EXPECT_EQ(settings->shadow_level, 2);
    EXPECT_EQ(game.settings().GetInt(SettingKey::ShadowSetting), 2);
    // The light still has the effect of stored level 2, put in place at the start.
    EXPECT_EQ(light->shadowResolution(), ShadowResolution::Low);
}

TEST_F(GameSettingTest, ApplyPutsOnlyTheChangedLevelsIntoEffectAndAlwaysSaysSo) {
    game.Begin();
    settings->UIRefresh();
    Preset();  // something else changed the device since the start
    settings->Apply();
    EXPECT_EQ(alerts->label->text(), kSaved);
    // No level differs from the stored one, so Apply must not write the current levels again over
    // the preset.
    ExpectEffects(kPreset);

    // Clears the first message, so the next check proves that the second Apply raised it again.
    alerts->label->SetText("");
    settings->LeftArrow(GameSetting::kShadow);   // 중
    settings->RightArrow(GameSetting::kSfx);     // 꺼짐
    settings->RightArrow(GameSetting::kScreenMove);
    settings->Apply();
    EXPECT_EQ(alerts->label->text(), kSaved);
    // Only shadows and sound effects leave the preset: level 3 gives hard shadows at medium
    // resolution and level 1 gives volume 0. Frame rate, textures, delay and music keep their
    // preset values.
    ExpectEffects({45, 7, LightShadows::Hard, ShadowResolution::Medium, 5.0f, 0.0f, 0.7f});
    EXPECT_EQ(game.settings().GetInt(SettingKey::ShadowSetting), 3);
    EXPECT_EQ(game.settings().GetInt(SettingKey::SFXSetting), 1);
    // The screen movement has no entry in Effects, so its stored level is the evidence that Apply
    // handled it.
    EXPECT_EQ(game.settings().GetInt(SettingKey::ScreenMoveSetting), 1);
    // A level left alone is not stored either, so its key stays absent.
    EXPECT_FALSE(game.settings().HasKey(SettingKey::FrameSetting));
}

TEST_F(GameSettingTest, ANewDelayChosenInBattleRestartsThePowerSavingCountdown) {
    game.Begin();
    // The countdown runs only outside the lobby, so the flag has to be cleared before the start.
    saveMode->inLobby = false;
    saveMode->TimeCountStart();
    // Half of the first delay of 60 seconds has passed when the new one is chosen.
    game.Seconds(30.0f);
    settings->UIRefresh();
    settings->RightArrow(GameSetting::kSaveMode);  // 5분
    settings->Apply();
    EXPECT_EQ(saveMode->SaverTime, 300.0f);

    // The new delay runs from Apply. Had the 30 seconds already waited been counted, the screen
    // would have appeared after 270 seconds; here it is still hidden at 299.5 and shown at 300.5.
    game.Seconds(299.5f);  // the old minute has long passed
    EXPECT_FALSE(saveMode->saveModeUI->activeSelf());
    game.Seconds(1.0f);
    EXPECT_TRUE(saveMode->saveModeUI->activeSelf());
}

}  // namespace
