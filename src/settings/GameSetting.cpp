/*
 * Steps, stores and applies the seven settings through tables indexed by setting type and level. A
 * level travels from the store into a pending field (UIRefresh), is changed there by the arrows
 * (Step), and goes back to the store through Apply, which also hands it to Put. Awake takes a
 * shorter path, from the store straight to Put, and leaves the pending fields alone. Pending and
 * Label map a type to its field and its text, so the other methods can treat all settings alike.
 */
#include "settings/GameSetting.h"

#include <array>
#include <string>

#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/Light.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "settings/SaveMode.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningController.h"

namespace {

// The seven settings by `type`: key and level labels. The level orders are those installed
// games already store, which is why texture runs high, low, middle.
struct SettingLevels {
    const char* key;
    // Sized for the longest list; entries past `count` stay empty, and the IsLevel check in
    // LevelLabel keeps them out of reach.
    std::array<std::string_view, 5> labels;
    std::int32_t count;
    bool toggle;  // two levels that either arrow swaps
};

// Rows are found by the `type` constants, so their order must match. A label's position is both
// the number stored and the index into the effect table below: texture level 1 is the low label
// and drops 2 mipmap levels.
constexpr std::array<SettingLevels, GameSetting::kSettingCount> kSettings = {{
    {SettingKey::FrameSetting, {"60FPS", "30FPS"}, 2, false},
    {SettingKey::SaveModeSetting, {"1분", "5분", "10분", "30분", "1시간"}, 5, false},
    {SettingKey::TextureSetting, {"상", "하", "중"}, 3, false},
    {SettingKey::ShadowSetting, {"상", "없음", "하", "중"}, 4, false},
    {SettingKey::ScreenMoveSetting, {"켜짐", "꺼짐"}, 2, true},
    {SettingKey::SFXSetting, {"켜짐", "꺼짐"}, 2, true},
    {SettingKey::BGMSetting, {"켜짐", "꺼짐"}, 2, true},
}};

// What each level puts into effect.
constexpr std::array<int, 2> kFrameRates = {60, 30};                              // frames per second
constexpr std::array<float, 5> kSaveModeDelays = {60.0f, 300.0f, 600.0f, 1800.0f, 3600.0f};  // seconds
constexpr std::array<int, 3> kTextureLimits = {0, 2, 1};  // mipmap levels dropped: full, quarter, half size
struct ShadowLevel {
    engine::LightShadows shadows;
    engine::ShadowResolution resolution;
};
constexpr std::array<ShadowLevel, 4> kShadowLevels = {{
    {engine::LightShadows::Hard, engine::ShadowResolution::VeryHigh},
    {engine::LightShadows::None, engine::ShadowResolution::VeryHigh},
    {engine::LightShadows::Hard, engine::ShadowResolution::Low},
    {engine::LightShadows::Hard, engine::ShadowResolution::Medium},
}};
constexpr std::array<float, 2> kSfxVolumes = {1.0f, 0.0f};
// Switched on, the music plays at 0.1, against 1.0 for the sound effects.
constexpr std::array<float, 2> kBgmVolumes = {0.1f, 0.0f};

// The order in which the start of the scene and Apply put the settings into effect.
constexpr std::array<std::int32_t, 6> kStartOrder = {GameSetting::kFrame,  GameSetting::kSaveMode, GameSetting::kTexture,
                                                     GameSetting::kShadow, GameSetting::kSfx,      GameSetting::kBgm};
// Screen shake is left out of the start order because Put does nothing for it, but it must be
// listed here or its level would never be stored.
constexpr std::array<std::int32_t, 7> kApplyOrder = {GameSetting::kFrame,      GameSetting::kTexture, GameSetting::kShadow,
                                                     GameSetting::kScreenMove, GameSetting::kSaveMode, GameSetting::kSfx,
                                                     GameSetting::kBgm};

bool IsSetting(std::int32_t type) { return type >= 0 && type < GameSetting::kSettingCount; }

// `type` must already be checked: the index is used as it comes.
const SettingLevels& Levels(std::int32_t type) { return kSettings[static_cast<std::size_t>(type)]; }

// An unknown `type` has zero levels, so this one test guards the setting index as well as the
// level index.
bool IsLevel(std::int32_t type, std::int32_t level) { return level >= 0 && level < GameSetting::LevelCount(type); }

std::int32_t Stored(std::int32_t type) { return GameStores::settings().GetInt(Levels(type).key); }

}  // namespace

std::int32_t GameSetting::LevelCount(std::int32_t type) { return IsSetting(type) ? Levels(type).count : 0; }

std::string_view GameSetting::LevelLabel(std::int32_t type, std::int32_t level) {
    if (!IsLevel(type, level)) return {};
    return Levels(type).labels[static_cast<std::size_t>(level)];
}

const char* GameSetting::Key(std::int32_t type) { return IsSetting(type) ? Levels(type).key : nullptr; }

void GameSetting::Awake() {
    for (const std::int32_t type : kStartOrder) Put(type, Stored(type));
}

std::int32_t* GameSetting::Pending(std::int32_t type) {
    switch (type) {
        case kFrame: return &frame_level;
        case kSaveMode: return &saveMode_level;
        case kTexture: return &texture_level;
        case kShadow: return &shadow_level;
        case kScreenMove: return &screenMove_level;
        case kSfx: return &sfx_level;
        case kBgm: return &bgm_level;
        default: return nullptr;
    }
}

engine::Text* GameSetting::Label(std::int32_t type) const {
    switch (type) {
        case kFrame: return frame_Text;
        case kSaveMode: return t_saveMode;
        case kTexture: return texture_Text;
        case kShadow: return shadow_Text;
        case kScreenMove: return screenMove_Text;
        case kSfx: return sfx_Text;
        case kBgm: return bgm_Text;
        default: return nullptr;
    }
}

void GameSetting::UIRefresh() {
    for (std::int32_t type = 0; type < kSettingCount; ++type) {
        *Pending(type) = Stored(type);
        Arrow_UIRefresh(type);
    }
}

void GameSetting::RightArrow(std::int32_t type) { Step(type, +1); }

void GameSetting::LeftArrow(std::int32_t type) { Step(type, -1); }

// For a setting with three levels, right from 2 gives 3, which is past the highest, and lands on
// 0; left from 0 gives -1 and lands on 2. A level already out of range, such as 7, lands in the
// same places.
void GameSetting::Step(std::int32_t type, std::int32_t direction) {
    std::int32_t* level = Pending(type);
    if (level == nullptr) return;
    const std::int32_t highest = LevelCount(type) - 1;
    const std::int32_t first = direction > 0 ? 0 : highest;  // where a step off either end lands
    // Any value other than 0 becomes 0, so a press also brings an out-of-range level back into
    // range.
    if (Levels(type).toggle) {
        *level = *level == 0 ? 1 : 0;
    } else {
        const std::int32_t next = *level + direction;
        *level = *level < 0 || *level > highest || next < 0 || next > highest ? first : next;
    }
    Arrow_UIRefresh(type);
}

void GameSetting::Arrow_UIRefresh(std::int32_t type) {
    const std::int32_t* level = Pending(type);
    // A stored level the game does not know has no label: the old text stays.
    if (level == nullptr || !IsLevel(type, *level)) return;
    screen::SetText(Label(type), LevelLabel(type, *level));
}

// UIRefresh has to run first: pending levels begin at 0, so without it a stored level other than 0
// would count as changed and be overwritten.
void GameSetting::Apply() {
    KeyValueStore& settings = GameStores::settings();
    for (const std::int32_t type : kApplyOrder) {
        const std::int32_t pending = *Pending(type);
        // Skipping unchanged levels also avoids side effects of Put, such as TimeSet restarting
        // the power-saving countdown.
        if (Stored(type) == pending) continue;
        Put(type, pending);
        settings.SetInt(Levels(type).key, pending);
    }
    // The message appears even when no level differed.
    WarningController::instance().Alert(std::string(kSaved));
}

void GameSetting::Put(std::int32_t type, std::int32_t level) {
    // This check covers every table used below, since each has exactly as many entries as its
    // setting has levels.
    if (!IsLevel(type, level)) return;
    const auto index = static_cast<std::size_t>(level);
    engine::Runtime& runtime = engine::Runtime::Get();
    switch (type) {
        case kFrame: runtime.quality().targetFrameRate = kFrameRates[index]; break;
        // Level 3, the 30-minute label, passes 1800 seconds. At the base TimeSet only remembers
        // the time.
        case kSaveMode: SaveMode::instance().TimeSet(kSaveModeDelays[index]); break;
        case kTexture: runtime.quality().masterTextureLimit = kTextureLimits[index]; break;
        case kShadow:
            if (mainLight != nullptr) {
                mainLight->SetShadows(kShadowLevels[index].shadows);
                // With shadows off the resolution is not touched, so the light keeps the one it
                // had.
                if (kShadowLevels[index].shadows != engine::LightShadows::None) {
                    mainLight->SetShadowResolution(kShadowLevels[index].resolution);
                }
            }
            break;
        case kSfx:
            for (engine::AudioSource* source : sfx) {
                if (source != nullptr) source->SetVolume(kSfxVolumes[index]);
            }
            break;
        case kBgm:
            if (bgm != nullptr) bgm->SetVolume(kBgmVolumes[index]);
            break;
        default:
            // Screen shake is read by the weapon at each shot: nothing to put into effect.
            break;
    }
}
