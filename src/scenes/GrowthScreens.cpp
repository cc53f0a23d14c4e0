/*
 * Creates the growth managers on one object, moves the loaded records into them and builds the
 * panels that show those records. The building functions read a manager's records to decide how
 * many rows to make, then store pointers to the new labels and buttons in the same records, so the
 * records must be in place first. A record's button goes the other way: it holds the manager's
 * address and the record's index, and passes that index to a manager method. The order of the
 * records is therefore fixed once the rows exist.
 */
#include "scenes/GrowthScreens.h"

#include <string>
#include <utility>
#include <vector>

#include "core/LevelSystem.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "growth/BulletLab.h"
#include "growth/PlayerInfomation.h"
#include "growth/SoldierLab.h"
#include "growth/StatusManager.h"
#include "growth/TextBookManager.h"
#include "growth/WeaponLab.h"
#include "scenes/UiBuilder.h"
#include "ui/GameSystem.h"

namespace {

// Anchors are fractions of the parent with y growing upwards, which is why offsets from a top edge
// are negative.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr float kRowHeight = 46.0f;
constexpr float kFirstRowY = -80.0f;     // pixels from a screen's top edge to the centre of its first row
constexpr float kFirstListRowY = -23.0f;  // pixels from a scrolled list's top edge to the centre of its first row
// The textbook list scrolls in a window below the two header rows, from just under them to the
// panel's bottom margin, as wide as the panel.
constexpr float kListTop = 150.0f;           // pixels below the panel's top edge
constexpr float kListBottomMargin = 10.0f;   // pixels above the panel's bottom edge
constexpr float kListWidth = UiBuilder::kBaseScreenSize.x;
// With 150 pixels above and 10 below, the window is 160 pixels shorter than the panel. The second
// header row, centred at -126 and 40 high, ends at -146, so 4 pixels remain before the window
// starts.
constexpr float kListHeight = UiBuilder::kBaseScreenSize.y - kListTop - kListBottomMargin;

// Rows go down from the first one, so y falls by 46 a row: row 2 lies at -80 - 92 = -172 on a
// panel, and at -23 - 92 = -115 in a scrolled list.
float RowY(std::size_t row, float firstRowY = kFirstRowY) { return firstRowY - kRowHeight * static_cast<float>(row); }

// Takes x as the label's left edge and adds half the width, since positions refer to centres: x 40
// and width 260 give a centre of 170 and a label from 40 to 300. At 40 pixels high in rows of 46,
// neighbouring labels stay 6 pixels apart.
engine::Text& RowLabel(UiBuilder& ui, engine::GameObject& panel, const std::string& name, float x, float width,
                       std::size_t row, const std::string& text = "", float firstRowY = kFirstRowY) {
    return ui.Label(name, panel, text, UiBuilder::kTopLeft, glm::vec2(x + width * 0.5f, RowY(row, firstRowY)),
                    glm::vec2(width, 40.0f), UiTheme::kListSize);
}

// Also takes a left edge, with a fixed width of 120: x 750 gives a centre of 810 and a right edge
// of 870. The next column has to start beyond that.
engine::GameObject& RowButton(UiBuilder& ui, engine::GameObject& panel, const std::string& name, const std::string& caption,
                              float x, std::size_t row, std::function<void()> onClick, float firstRowY = kFirstRowY) {
    return ui.Button(name, panel, caption, UiBuilder::kTopLeft, glm::vec2(x + 60.0f, RowY(row, firstRowY)), glm::vec2(120.0f, 40.0f),
                     std::move(onClick));
}

engine::Text& Caption(engine::GameObject& button) { return *button.GetComponentInChildren<engine::Text>(true); }

void BuildLevelDisplay(UiBuilder& ui, engine::GameObject& canvas, LevelSystem& levels) {
    engine::GameObject& box = ui.Panel("LevelBox", canvas, UiBuilder::kTopLeft, glm::vec2(170.0f, -96.0f), glm::vec2(320.0f, 64.0f),
                                       UiTheme::kCard);
    ui.Label("LevelCaption", box, "Lv.", kLeft, glm::vec2(36.0f, 10.0f), glm::vec2(60.0f, 36.0f), UiTheme::kBodySize);
    // The level is shown in two places, so this label joins a list; BuildCharacterInfo adds the
    // second one.
    levels.t_level.push_back(&ui.Label("Level", box, "1", kLeft, glm::vec2(96.0f, 10.0f), glm::vec2(80.0f, 36.0f), 26));
    engine::GameObject& bar = ui.Panel("ExpBar", box, kCentre, glm::vec2(0.0f, -18.0f), glm::vec2(300.0f, 14.0f), UiTheme::kBarBackColor);
    engine::GameObject& fill = ui.Panel("ExpFill", bar, kCentre, glm::vec2(0.0f), glm::vec2(300.0f, 14.0f), UiTheme::kExpColor);
    levels.xpBar = fill.GetComponent<engine::Image>();
    levels.xpBar->SetFillMethod(engine::Image::FillMethod::Horizontal);
    levels.t_exp = &ui.Label("ExpPercent", box, "0.0000%", kLeft, glm::vec2(240.0f, 10.0f), glm::vec2(140.0f, 36.0f), UiTheme::kDetailSize);
}

void BuildCharacterInfo(UiBuilder& ui, engine::GameObject& panel, PlayerInfomation& info, LevelSystem& levels) {
    info.t_Nicknames.push_back(&RowLabel(ui, panel, "Nickname", 40.0f, 400.0f, 0));
    RowLabel(ui, panel, "InfoLevelCaption", 460.0f, 80.0f, 0, "Lv.");
    levels.t_level.push_back(&RowLabel(ui, panel, "InfoLevel", 540.0f, 100.0f, 0, "1"));
    // Row 0 holds the nickname and level, so statistic i goes to row i + 1; the eighth one, i = 7,
    // lies at -80 - 8 * 46 = -448.
    for (std::size_t i = 0; i < info.statusUI.size(); ++i) {
        StatusUI& record = info.statusUI[i];
        RowLabel(ui, panel, "StatName", 40.0f, 260.0f, i + 1, record.name);
        record.t_Value = &RowLabel(ui, panel, "StatValue", 320.0f, 260.0f, i + 1);
    }
}

void BuildStatusScreen(UiBuilder& ui, engine::GameObject& panel, StatusManager& status, LevelSystem& levels) {
    // Addresses of the manager's label fields, so that the loop can fill them by index. The same
    // index goes to Plus as the type, so this order must match the order Plus expects.
    engine::Text** labels[] = {&status.t_shooting, &status.t_fighting, &status.t_concentration};
    StatusManager* statusPtr = &status;
    for (std::size_t i = 0; i < 3; ++i) {
        *labels[i] = &RowLabel(ui, panel, "TrainedPoints", 40.0f, 300.0f, i);
        const auto type = static_cast<std::int32_t>(i);
        RowButton(ui, panel, "TrainButton", "+", 360.0f, i, [statusPtr, type] { statusPtr->Plus(type); });
    }
    RowLabel(ui, panel, "StatPointCaption", 40.0f, 200.0f, 4, "남은 포인트");
    status.t_StatPoint = &RowLabel(ui, panel, "StatPoint", 240.0f, 120.0f, 4);
    // Both managers hold the same label, so a value written through either one shows in the same
    // place.
    levels.t_StatPoint = status.t_StatPoint;
}

void BuildWeaponLab(UiBuilder& ui, engine::GameObject& panel, WeaponLab& lab) {
    WeaponLab* labPtr = &lab;
    // Row, record and callback share one index, so reordering upgradeUI after this point would
    // make a button act on another record than its row shows.
    for (std::size_t i = 0; i < lab.upgradeUI.size(); ++i) {
        UpgradeUI& record = lab.upgradeUI[i];
        record.t_Title = &RowLabel(ui, panel, "UpgradeTitle", 40.0f, 280.0f, i);
        record.t_Descript = &RowLabel(ui, panel, "UpgradeEffect", 330.0f, 380.0f, i);
        record.t_ConsomeGold = &RowLabel(ui, panel, "UpgradeCost", 720.0f, 180.0f, i);
        const auto type = static_cast<std::int32_t>(i);
        RowButton(ui, panel, "UpgradeButton", "강화", 920.0f, i, [labPtr, type] { labPtr->LevelUp(type); });
    }
    const std::size_t last = lab.upgradeUI.size();
    RowButton(ui, panel, "ConsecutiveButton", "연속 강화", 40.0f, last, [labPtr] { labPtr->Consecutive(); });
    lab.checkMark = &ui.Panel("ConsecutiveCheck", panel, UiBuilder::kTopLeft, glm::vec2(180.0f, RowY(last)), glm::vec2(24.0f, 24.0f),
                              UiTheme::kCheckColor);
    lab.checkMark->SetActive(false);
}

void BuildBulletLab(UiBuilder& ui, engine::GameObject& panel, BulletLab& lab) {
    BulletLab* labPtr = &lab;
    for (std::size_t i = 0; i < lab.bullets.size(); ++i) {
        Bullet& record = lab.bullets[i];
        const auto type = static_cast<std::int32_t>(i);
        record.t_Title = &RowLabel(ui, panel, "BulletTitle", 40.0f, 240.0f, i);
        record.t_Damage = &RowLabel(ui, panel, "BulletDamage", 290.0f, 300.0f, i);
        record.t_ConsomeBlood = &RowLabel(ui, panel, "BulletCost", 600.0f, 140.0f, i);
        record.equipButton = &RowButton(ui, panel, "BulletEquip", "장착", 750.0f, i, [labPtr, type] { labPtr->Equip(type); });
        record.t_EquipButton = &Caption(*record.equipButton);
        // Learning and levelling up share one place and one call, LevelUp. They are two buttons
        // with different captions, and showing both at once would put one over the other.
        record.learnButton = &RowButton(ui, panel, "BulletLearn", "습득", 880.0f, i, [labPtr, type] { labPtr->LevelUp(type); });
        record.levelUpButton =
            &RowButton(ui, panel, "BulletLevelUp", "강화", 880.0f, i, [labPtr, type] { labPtr->LevelUp(type); });
        // Until its first refresh a kind not yet learned offers only learning.
        if (i > 0) {
            record.equipButton->SetActive(false);
            record.levelUpButton->SetActive(false);
        } else {
            // Kind 0 counts as learned from the start: it keeps its equip and level-up buttons and
            // has nothing to learn.
            record.learnButton->SetActive(false);
        }
    }
}

void BuildSoldierLab(UiBuilder& ui, engine::GameObject& panel, SoldierLab& lab) {
    SoldierLab* labPtr = &lab;
    for (std::size_t i = 0; i < lab.soldiers.size(); ++i) {
        Soldier& record = lab.soldiers[i];
        const auto type = static_cast<std::int32_t>(i);
        record.t_Title = &RowLabel(ui, panel, "SoldierTitle", 40.0f, 200.0f, i);
        record.t_Damage = &RowLabel(ui, panel, "SoldierDamage", 250.0f, 230.0f, i);
        record.t_Speed = &RowLabel(ui, panel, "SoldierSpeed", 490.0f, 230.0f, i);
        record.t_ConsomeForce = &RowLabel(ui, panel, "SoldierCost", 730.0f, 110.0f, i);
        record.equipButton = &RowButton(ui, panel, "SoldierEquip", "출정", 850.0f, i, [labPtr, type] { labPtr->Equip(type); });
        record.t_EquipButton = &Caption(*record.equipButton);
        record.learnButton =
            &RowButton(ui, panel, "SoldierLearn", "습득", 975.0f, i, [labPtr, type] { labPtr->LevelUp(type); });
        record.levelUpButton =
            &RowButton(ui, panel, "SoldierLevelUp", "강화", 975.0f, i, [labPtr, type] { labPtr->LevelUp(type); });
    }
}

// The totals and the draw buttons go straight on the panel, while everything for a single book
// goes on a node inside the scroll view, so only the books move.
void BuildTextbooks(UiBuilder& ui, engine::GameObject& panel, TextBookManager& books) {
    TextBookManager* booksPtr = &books;
    books.t_Count = &RowLabel(ui, panel, "TextbookTotal", 40.0f, 500.0f, 0);
    books.t_Damage = &RowLabel(ui, panel, "TextbookDamage", 560.0f, 240.0f, 0);
    books.t_Hp = &RowLabel(ui, panel, "TextbookHealth", 800.0f, 240.0f, 0);
    books.t_Def = &RowLabel(ui, panel, "TextbookDefence", 560.0f, 240.0f, 1);
    books.t_CriticalDamage = &RowLabel(ui, panel, "TextbookCritical", 800.0f, 260.0f, 1);
    // The argument selects the kind of draw and is not a number of books: 0 stands for one draw, 1
    // for eleven.
    RowButton(ui, panel, "TextbookDraw", "1회 뽑기", 40.0f, 1, [booksPtr] { booksPtr->Acquisition(0); });
    RowButton(ui, panel, "TextbookDrawEleven", "11회 뽑기", 180.0f, 1, [booksPtr] { booksPtr->Acquisition(1); });

    // The header above stays put; the rows, more than the panel holds, scroll under it.
    engine::GameObject& list = ui.Node("TextbookList", panel, kTop, glm::vec2(0.0f, -kListTop - kListHeight * 0.5f),
                                       glm::vec2(kListWidth, kListHeight));
    const float rowsHeight = kRowHeight * static_cast<float>(books.textbooks.size());
    // Anchored at the top centre and moved down by half its height, so its top edge meets the top
    // of the window whatever the number of books. With 20 books it is 920 high and sits at -460.
    engine::GameObject& rows =
        ui.Node("TextbookRows", list, kTop, glm::vec2(0.0f, -rowsHeight * 0.5f), glm::vec2(kListWidth, rowsHeight));
    auto& scroll = list.AddComponent<engine::ScrollView>();
    scroll.SetContent(*rows.GetComponent<engine::RectTransform>());
    scroll.SetContentHeight(rowsHeight);
    for (std::size_t i = 0; i < books.textbooks.size(); ++i) {
        Textbook& book = books.textbooks[i];
        const auto type = static_cast<std::int32_t>(i);
        // The parent is the scrolled node, so rows count from kFirstListRowY; the panel's default
        // would put each of them 57 pixels too low.
        RowLabel(ui, rows, "TextbookName", 40.0f, 240.0f, i, book.name, kFirstListRowY);
        book.t_Descript = &RowLabel(ui, rows, "TextbookEffect", 290.0f, 300.0f, i, "", kFirstListRowY);
        book.t_Count = &RowLabel(ui, rows, "TextbookCopies", 600.0f, 320.0f, i, "", kFirstListRowY);
        RowButton(
            ui, rows, "TextbookAdd", "10권 추가", 930.0f, i, [booksPtr, type] { booksPtr->ADDwithCode(type); }, kFirstListRowY);
    }
}

// The base menu: one button per growth screen, each opening its panel (and closing the others).
void BuildMenu(UiBuilder& ui, engine::GameObject& canvas, const std::vector<std::pair<std::string, engine::GameObject*>>& screens) {
    engine::GameObject& menu = ui.Node("GrowthMenu", canvas, glm::vec2(1.0f, 0.5f), glm::vec2(-90.0f, 0.0f),
                                       glm::vec2(160.0f, 420.0f));
    // Each callback copies this vector, so it must be complete before the first button is made;
    // otherwise the early buttons would leave later panels open.
    std::vector<engine::GameObject*> panels;
    for (const auto& entry : screens) panels.push_back(entry.second);
    float y = 170.0f;
    for (const auto& [caption, panel] : screens) {
        engine::GameObject* shown = panel;
        ui.Button(caption + "Menu", menu, caption, kCentre, glm::vec2(0.0f, y), glm::vec2(150.0f, 56.0f), [shown, panels] {
            GameSystem::instance().ButtonSound();
            // One pass both opens the chosen panel and closes the rest. Pressing the button of the
            // open panel leaves it open.
            for (engine::GameObject* other : panels) other->SetActive(other == shown);
        });
        // Starting at 170 with steps of 68, six buttons end at -170, so the column is centred. A
        // seventh would go to -238, beyond the menu node's lower edge at -210.
        y -= 68.0f;
    }
}

}  // namespace

// Takes the content by value, so it can move the vectors into the managers; a caller that passes a
// const object has a copy made and keeps its own.
void GrowthScreens::Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas, GrowthContent content) {
    // Wake order: the level (and the stat-point repair), the textbook totals, the statistics'
    // item check, the stat-point screen, the weapon and soldier labs, and last the bullet lab,
    // whose creation step is the first full computation of the statistics (it reads the totals).
    engine::GameObject& growth = scene.CreateObject("Growth");
    LevelSystem& levels = growth.AddComponent<LevelSystem>();
    TextBookManager& books = growth.AddComponent<TextBookManager>();
    PlayerInfomation& info = growth.AddComponent<PlayerInfomation>();
    StatusManager& status = growth.AddComponent<StatusManager>();
    WeaponLab& weaponLab = growth.AddComponent<WeaponLab>();
    SoldierLab& soldierLab = growth.AddComponent<SoldierLab>();
    BulletLab& bulletLab = growth.AddComponent<BulletLab>();
    // Every level gained brings stat points: the stat-point screen shows them at once.
    levels.onLevelUp = [&status] { status.Refresh(); };

    // Must happen before the panels are built: the functions below loop over these vectors, and an
    // empty one would produce no rows and no error.
    info.statusUI = std::move(content.statusUI);
    weaponLab.upgradeUI = std::move(content.upgradeUI);
    bulletLab.bullets = std::move(content.bullets);
    soldierLab.soldiers = std::move(content.soldiers);
    books.textbooks = std::move(content.textbooks);
    info.weaponLab = &weaponLab;
    info.bulletLab = &bulletLab;
    info.soldierLab = &soldierLab;
    info.textbook = &books;

    BuildLevelDisplay(ui, baseCanvas, levels);
    engine::GameObject& character = ui.BaseScreen("CharacterInfo", baseCanvas, "캐릭터 정보");
    BuildCharacterInfo(ui, character, info, levels);
    engine::GameObject& statusPanel = ui.BaseScreen("StatusScreen", baseCanvas, "스텟");
    BuildStatusScreen(ui, statusPanel, status, levels);
    engine::GameObject& weaponPanel = ui.BaseScreen("WeaponLabScreen", baseCanvas, "무기 연구소");
    BuildWeaponLab(ui, weaponPanel, weaponLab);
    engine::GameObject& bulletPanel = ui.BaseScreen("BulletLabScreen", baseCanvas, "탄환 연구소");
    BuildBulletLab(ui, bulletPanel, bulletLab);
    engine::GameObject& soldierPanel = ui.BaseScreen("SoldierLabScreen", baseCanvas, "병사 연구소");
    BuildSoldierLab(ui, soldierPanel, soldierLab);
    engine::GameObject& bookPanel = ui.BaseScreen("TextbookScreen", baseCanvas, "교본");
    BuildTextbooks(ui, bookPanel, books);

    BuildMenu(ui, baseCanvas,
              {{"캐릭터", &character},
               {"스텟", &statusPanel},
               {"무기 연구소", &weaponPanel},
               {"탄환 연구소", &bulletPanel},
               {"병사 연구소", &soldierPanel},
               {"교본", &bookPanel}});
}
