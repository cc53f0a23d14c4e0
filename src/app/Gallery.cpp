#include "app/Gallery.h"

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/HeadlessRunner.h"
#include "battle/SoftBar.h"
#include "battle/Spawner.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "scenes/LoginScene.h"
#include "scenes/MainScene.h"
#include "server/LoginManager.h"
#include "settings/SaveMode.h"
#include "stages/UnknownManager.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

// The level at which both battle modes are open.
constexpr std::int32_t kModesLevel = 50;
// Frames for a panel to open and its texts to fill in (0.5 s).
constexpr int kPanelFrames = 30;
// Frames for the base to show after the login, and for an entry or a return to finish: both
// halves of the fade and a little more (1.5 s).
constexpr int kTransitionFrames = 90;
// Frames of fighting before the battle's picture, so the zombies have come near (3 s).
constexpr int kBattleFrames = 180;
// Longest wait, in frames, from the boss's summons to his first wound, when his bar shows: he
// comes from the edge of the field, farther on some seeds (60 s).
constexpr int kBossFramesLimit = 3600;
// Frames for a fade of the power-saving screen to end (the mode's fade and a little more).
constexpr int kSaveModeFrames = 45;
// Longest waits, in frames, for the login's first status line (2 s), for the login to reach
// the base (20 s) and for the toast to hide itself (3 s).
constexpr int kStatusFramesLimit = 120;
constexpr int kLoginFramesLimit = 1200;
constexpr int kToastFramesLimit = 180;
// The instant the device's clocks stand at while the gallery plays: noon in Korea.
constexpr std::chrono::sys_days kPictureDay{std::chrono::year{2026} / std::chrono::January / 5};
constexpr std::chrono::hours kPictureUtcHour{3};
constexpr std::chrono::minutes kKoreaOffset{9 * 60};
// What the login's block alert gives as the reason on its picture.
constexpr const char* kBlockReasonSample = "운영 정책 위반";
// The toast's and the alert's pictures show messages the game gives.
constexpr const char* kToastSample = "주인의 지도가 부족합니다";
constexpr const char* kAlertSample = "광고가 모두 소진 되었습니다. 잠시 후 시도 해주세요";
// The shop's pages, left to right, by the names of their pictures.
constexpr const char* kShopPictures[] = {"shop-packages", "shop-crystals", "shop-items", "shop-gold", "shop-free"};
// The ranking boards' tabs, left to right, by the names of their pictures.
constexpr const char* kRankingPictures[] = {"ranking-level", "ranking-area", "ranking-unknown-area",
                                            "ranking-textbooks", "ranking-base-defence"};

// A screen of the script cannot be opened.
struct Unreachable : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A picture cannot be written.
struct Unwritable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The login's popups, each shown alone for its picture.
struct LoginPopups {
    engine::GameObject* nickname;
    engine::GameObject* block;
    engine::GameObject* update;

    void ShowOnly(const engine::GameObject* shown) const {
        for (engine::GameObject* popup : {nickname, block, update}) {
            if (popup != nullptr) popup->SetActive(popup == shown);
        }
    }
};

}  // namespace

Gallery::Gallery(engine::Runtime& runtime, HeadlessRunner& runner, Capture capture)
    : runtime_(&runtime), runner_(&runner), capture_(std::move(capture)) {}

bool Gallery::PrepareFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (!failure && std::filesystem::is_directory(folder, failure)) return true;
    error = "the folder '" + folder.string() + "' cannot be made" + (failure ? ": " + failure.message() : "");
    return false;
}

Gallery::Outcome Gallery::Run(const std::filesystem::path& folder, std::ostream& out, std::string& error) {
    if (!PrepareFolder(folder, error)) return Outcome::FolderUnwritable;
    folder_ = folder;
    out_ = &out;
    pictures_ = 0;
    runtime_->device().SetFixedTime(kPictureDay + kPictureUtcHour, kKoreaOffset);
    try {
        runner_->Begin();
        LoginStates();
        BaseStates();
        BattleStates();
        ModeReturnPopups();
    } catch (const Unwritable& failure) {
        error = failure.what();
        return Outcome::FolderUnwritable;
    } catch (const Unreachable& failure) {
        error = failure.what();
        return Outcome::ScreenUnreachable;
    }
    return Outcome::Written;
}

// The login flow goes on by itself with every frame (and leaves for the base at once when the
// account has a name), so its pictures are all taken between the same two frames, as soon as
// the status line shows; none of its popups fades in.
void Gallery::LoginStates() {
    if (runtime_->scene().name() != LoginScene::kName) throw Unreachable("the game does not start at the login scene");
    LoginManager& login = LoginManager::instance();
    SettleUntil([&] { return login.t_loading != nullptr && !login.t_loading->text().empty(); }, kStatusFramesLimit,
                "the login's status line");
    const LoginPopups popups{login.nicknamePanel, login.blockAlert, login.updatePopup};
    const bool nicknameAsked = popups.nickname != nullptr && popups.nickname->activeSelf();

    popups.ShowOnly(nullptr);
    Shoot("login");
    popups.ShowOnly(popups.nickname);
    Shoot("nickname");
    const std::string reason = login.blockReason != nullptr ? login.blockReason->text() : std::string();
    if (login.blockReason != nullptr) {
        login.blockReason->SetText(std::string(LoginManager::kBlockReasonPrefix) + kBlockReasonSample);
    }
    popups.ShowOnly(popups.block);
    Shoot("blocked-account");
    if (login.blockReason != nullptr) login.blockReason->SetText(reason);
    popups.ShowOnly(popups.update);
    Shoot("update");
    popups.ShowOnly(nicknameAsked ? popups.nickname : nullptr);

    // The runner's login answers the nickname panel; the base shows after the fade.
    SettleUntil([&] { return runtime_->scene().name() == MainScene::kName; }, kLoginFramesLimit, "the base");
    Settle(kTransitionFrames);
}

void Gallery::BaseStates() {
    Shoot("base");
    const struct {
        const char* menu;
        const char* close;
        const char* picture;
    } screens[] = {
        {"캐릭터Menu", "CharacterInfoClose", "character"},
        {"스텟Menu", "StatusScreenClose", "statistics"},
        {"무기 연구소Menu", "WeaponLabScreenClose", "weapon-lab"},
        {"탄환 연구소Menu", "BulletLabScreenClose", "bullet-lab"},
        {"병사 연구소Menu", "SoldierLabScreenClose", "soldier-lab"},
        {"교본Menu", "TextbookScreenClose", "textbooks"},
        {"MissionMenu", "MissionBoardClose", "missions"},
    };
    for (const auto& screen : screens) {
        Press(screen.menu);
        Settle(kPanelFrames);
        Shoot(screen.picture);
        Press(screen.close);
        Settle(kPanelFrames);
    }

    RankingTabs();

    Press("CloudMenu");
    Settle(kPanelFrames);
    Shoot("cloud-save");
    Press("CloudClose");

    Press("StageInfo");
    Settle(kPanelFrames);
    Shoot("stage-info");
    Press("InfoClose");
    Settle(kPanelFrames);

    ShopPages();
    Press("SettingsMenu");
    Settle(kPanelFrames);
    Shoot("settings");
    Press("SettingsScreenClose");
    Settle(kPanelFrames);

    WarningManager& warnings = WarningManager::instance();
    warnings.Warning(kToastSample);
    Settle(kPanelFrames);
    Shoot("toast");
    SettleUntil([&] { return warnings.toast == nullptr || !warnings.toast->activeSelf(); }, kToastFramesLimit,
                "the toast to hide");

    WarningController::instance().Alert(kAlertSample);
    Settle(kPanelFrames);
    Shoot("alert");
    Press("AlertOk");
    Settle(kPanelFrames);
}

// Each tab asks the service for its board; the runner waits for the answer before each frame.
void Gallery::RankingTabs() {
    Press("RankingMenu");
    Settle(kPanelFrames);
    std::vector<engine::GameObject*> tabs;
    for (engine::Transform* child : Named("RankingBoard").transform().children()) {
        if (child->gameObject().name() == "RankingTab") tabs.push_back(&child->gameObject());
    }
    if (tabs.size() != std::size(kRankingPictures)) throw Unreachable("the ranking board does not have its five tabs");
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        Press(*tabs[i], "RankingTab");
        Settle(kPanelFrames);
        Shoot(kRankingPictures[i]);
    }
    Press(*tabs.front(), "RankingTab");
    Settle(kPanelFrames);
    Press("RankingBoardClose");
    Settle(kPanelFrames);
}

// The shop opens on its first page; each tab shows its own.
void Gallery::ShopPages() {
    Press("ShopMenu");
    Settle(kPanelFrames);
    for (std::size_t i = 0; i < std::size(kShopPictures); ++i) {
        Press("ShopTab" + std::to_string(i));
        Settle(kPanelFrames);
        Shoot(kShopPictures[i]);
    }
    Press("ShopTab0");
    Settle(kPanelFrames);
    Press("ShopScreenClose");
    Settle(kPanelFrames);
}

void Gallery::BattleStates() {
    Press("GoToWar");
    Settle(kBattleFrames);
    Shoot("battle");

    Press("PauseButton");
    Settle(kPanelFrames);
    Shoot("pause");
    Press("PauseResume");
    Settle(kPanelFrames);

    SaveMode& saveMode = SaveMode::instance();
    saveMode.SaveModeOn();
    Settle(kSaveModeFrames);
    Shoot("power-saving");
    Press("SaveModeOff");
    Settle(kSaveModeFrames);

    Spawner& spawner = Spawner::instance();
    spawner.BossStart();
    SettleUntil([&] { return spawner.bossHpBar != nullptr && spawner.bossHpBar->gameObject().activeSelf(); },
                kBossFramesLimit, "the boss's health bar");
    Settle(kPanelFrames);
    Shoot("boss");

    Press("ReturnButton");
    Settle(kPanelFrames);
    Shoot("return");
    // The boss leaves with the battle: the return clears the field.
    Press("ReturnPopupReturn");
    Settle(kTransitionFrames);
}

void Gallery::ModeReturnPopups() {
    // Both modes open with the player's level: the gallery lends its player the level the later
    // one asks for while it shows them, and gives the level back afterwards.
    LevelSystem& levels = LevelSystem::instance();
    const std::int32_t level = levels.level;
    levels.level = kModesLevel;
    levels.LevelRefresh();

    Press("GoToUnknownArea");
    Settle(kPanelFrames);
    Shoot("unknown-area");
    Press("UnknownAreaWindowClose");
    Settle(kPanelFrames);
    Press("SpecialLab");
    Settle(kPanelFrames);
    Shoot("special-lab");
    Press("SpecialLabWindowClose");
    Settle(kPanelFrames);

    // The unknown area costs maps: the gallery brings the ones its entry takes.
    const double maps = static_cast<double>(UnknownManager::instance().rewardBoost) + 1.0;
    CurrencyManager::instance().Increase(Currency::주인의지도, maps);
    Press("GoToUnknownArea");
    Settle(kPanelFrames);
    Press("UnknownAreaEnter");
    Settle(kTransitionFrames);
    Press("ReturnButton");
    Settle(kPanelFrames);
    Shoot("unknown-area-return");
    Press("UnknownReturnPopupReturn");
    Settle(kTransitionFrames);

    // Base defence counts the day's entries: the gallery's entry is given back afterwards.
    KeyValueStore& progress = GameStores::progress();
    const std::int32_t entries = progress.GetInt(StoreKey::BaseDefenseCount, 0);
    progress.SetInt(StoreKey::BaseDefenseCount, 0);
    Press("GoToBaseDefense");
    Settle(kPanelFrames);
    Shoot("base-defence");
    Press("BaseDefenseEnter");
    Settle(kTransitionFrames);
    Press("ReturnButton");
    Settle(kPanelFrames);
    Shoot("base-defence-return");
    Press("BaseDefenseReturnPopupReturn");
    Settle(kTransitionFrames);
    progress.SetInt(StoreKey::BaseDefenseCount, entries);

    levels.level = level;
    levels.LevelRefresh();
}

void Gallery::Settle(int frames) {
    for (int i = 0; i < frames; ++i) runner_->Step(kFrameSeconds);
}

void Gallery::SettleUntil(const std::function<bool()>& done, int maxFrames, std::string_view what) {
    for (int i = 0; !done(); ++i) {
        if (i == maxFrames) throw Unreachable("the gallery waited in vain for " + std::string(what));
        runner_->Step(kFrameSeconds);
    }
}

engine::GameObject& Gallery::Named(std::string_view name) const {
    engine::GameObject* object = runtime_->scene().Find(name);
    if (object == nullptr) throw Unreachable("the scene has no object '" + std::string(name) + "'");
    return *object;
}

void Gallery::Press(engine::GameObject& object, std::string_view name) {
    engine::Button* button = object.GetComponent<engine::Button>();
    if (button == nullptr || !button->Click()) throw Unreachable("the button '" + std::string(name) + "' cannot be pressed");
}

void Gallery::Press(std::string_view name) { Press(Named(name), name); }

void Gallery::Shoot(std::string_view name) {
    ++pictures_;
    constexpr std::size_t kNumberDigits = 2;
    std::string file = std::to_string(pictures_);
    if (file.size() < kNumberDigits) file.insert(0, kNumberDigits - file.size(), '0');
    file.append("-").append(name).append(".png");
    const std::filesystem::path path = folder_ / file;
    std::string error;
    if (!capture_(path, error)) throw Unwritable("the picture '" + path.string() + "' cannot be written: " + error);
    *out_ << path.string() << "\n";
}
