#pragma once
// The settings screen's behaviour over the seven device settings of the settings store (frame
// rate, power-saving delay, texture quality, shadows, screen shake, sound effects, music): the
// arrows change a pending level and its label, Apply stores the levels that changed and puts
// them into effect, and at every start of the main scene the stored levels are put into effect
// again. It builds no screen; screen shake is read by the weapon at each shot.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class AudioSource;
class Light;
class Text;
}  // namespace engine

class GameSetting : public engine::Behaviour {
public:
    // The `type` of each setting, as the arrows take it.
    static constexpr std::int32_t kFrame = 0;
    static constexpr std::int32_t kSaveMode = 1;
    static constexpr std::int32_t kTexture = 2;
    static constexpr std::int32_t kShadow = 3;
    static constexpr std::int32_t kScreenMove = 4;
    static constexpr std::int32_t kSfx = 5;
    static constexpr std::int32_t kBgm = 6;
    static constexpr std::int32_t kSettingCount = 7;

    static constexpr std::string_view kSaved = "설정이 저장 되었습니다";

    // Pending levels, shown by the screen until Apply stores them.
    std::int32_t frame_level = 0;
    std::int32_t saveMode_level = 0;
    std::int32_t texture_level = 0;
    std::int32_t shadow_level = 0;
    std::int32_t screenMove_level = 0;
    std::int32_t sfx_level = 0;
    std::int32_t bgm_level = 0;
    engine::Text* frame_Text = nullptr;
    engine::Text* t_saveMode = nullptr;
    engine::Text* texture_Text = nullptr;
    engine::Text* shadow_Text = nullptr;
    engine::Text* screenMove_Text = nullptr;
    engine::Text* sfx_Text = nullptr;
    engine::Text* bgm_Text = nullptr;
    engine::Light* mainLight = nullptr;     // the light whose shadows the shadow setting sets
    engine::AudioSource* bgm = nullptr;     // the music
    std::vector<engine::AudioSource*> sfx;  // every sound-effect source

    // At creation: the stored frame rate, power-saving delay, texture, shadows, sound effects and
    // music are put into effect; a stored level outside its setting's levels changes nothing.
    void Awake() override;

    // Reads every stored level into the pending ones and writes every label (the screen's
    // opening control calls it).
    void UIRefresh();
    // One level down or up, wrapping at the ends; the two-level settings toggle either way.
    // Nothing is stored or put into effect.
    void LeftArrow(std::int32_t type);
    void RightArrow(std::int32_t type);
    // Writes the label of one setting from its pending level.
    void Arrow_UIRefresh(std::int32_t type);
    // Stores and puts into effect every pending level that differs from the stored one, then
    // says the settings were saved.
    void Apply();

    // How many levels setting `type` has (0 for no such setting), and the label of one of them
    // (empty outside its levels).
    static std::int32_t LevelCount(std::int32_t type);
    static std::string_view LevelLabel(std::int32_t type, std::int32_t level);
    // The settings-store key of setting `type`, or null.
    static const char* Key(std::int32_t type);

private:
    // One level in `direction` (+1 or -1) for the arrows.
    void Step(std::int32_t type, std::int32_t direction);
    std::int32_t* Pending(std::int32_t type);
    engine::Text* Label(std::int32_t type) const;
    // Puts `level` of setting `type` into effect; a level outside the setting's levels does nothing.
    void Put(std::int32_t type, std::int32_t level);
};
