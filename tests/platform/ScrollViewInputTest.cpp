// The textbook list as the player scrolls it in the window: the wheel, a mouse drag and a
// finger drag each bring its last row into view, where that row's button works; rows outside
// the list's window are neither drawn there nor pressable; a drag never presses a row.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "growth/TextBookManager.h"
#include "platform/DesktopFrontEnd.h"
#include "platform/InputPump.h"
#include "platform/UiHitTest.h"
#include "support/BattleHarness.h"
#include "support/WindowEvents.h"
#include "ui/WarningController.h"

namespace {

using Rect = engine::RectTransform::Rect;

Rect ScreenRect(const engine::GameObject& object) { return object.GetComponent<engine::RectTransform>()->screenRect(); }

class ScrollViewInputTest : public ::testing::Test {
protected:
    ScrollViewInputTest() {
        game.Begin();
        frontEnd.emplace(game.runtime(), testing_support::HiddenFrontEnd());
        game.Frames(2);
        CurrencyManager::instance().Increase(Currency::주인의휘장, 100.0 * TextBookManager::kTenCopiesPrice);
        EXPECT_TRUE(game.scene().Find("교본Menu")->GetComponent<engine::Button>()->Click());
        game.Frames(2);
        list = game.scene().Find("TextbookList");
        view = list->GetComponent<engine::ScrollView>();
        for (const engine::Transform* row : view->content()->gameObject().transform().children()) {
            if (auto* button = row->gameObject().GetComponent<engine::Button>()) addButtons.push_back(button);
        }
    }

    // Copies of book `index` the player owns.
    std::int32_t Copies(std::size_t index) const {
        return GameStores::progress().GetInt(TextBookManager::instance().textbooks[index].SaveKey, 0);
    }
    Rect AddButtonRect(std::size_t index) const { return ScreenRect(addButtons[index]->gameObject()); }

    void Send(SDL_Event event) { frontEnd->Inject(event); }
    // The window's y runs down from the top of the 1280×720 picture.
    static int WindowY(float logicalY) { return static_cast<int>(720.0f - logicalY); }

    void Mouse(Uint32 type, glm::vec2 at) {
        const int x = static_cast<int>(at.x);
        Send(type == SDL_MOUSEMOTION ? testing_support::MouseMotionEvent(x, WindowY(at.y), SDL_BUTTON_LMASK)
                                     : testing_support::MouseButtonEvent(type == SDL_MOUSEBUTTONDOWN, x, WindowY(at.y)));
    }
    void Finger(Uint32 type, glm::vec2 at) {
        Send(testing_support::FingerEvent(type, 3, at.x / 1280.0f, (720.0f - at.y) / 720.0f));
    }
    void Wheel(int notches, glm::vec2 at) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.preciseY = static_cast<float>(notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = static_cast<int>(at.x);
        event.wheel.mouseY = WindowY(at.y);
        Send(event);
    }
    // A press at `from`, moved in steps of 10 logical pixels through `path`, released at the end.
    void Drag(bool finger, glm::vec2 from, const std::vector<glm::vec2>& path) {
        const auto send = [&](Uint32 mouseType, Uint32 fingerType, glm::vec2 at) {
            if (finger) {
                Finger(fingerType, at);
            } else {
                Mouse(mouseType, at);
            }
        };
        send(SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, from);
        glm::vec2 at = from;
        for (const glm::vec2& to : path) {
            while (at != to) {
                const glm::vec2 step = to - at;
                at = glm::length(step) > 10.0f ? at + step / glm::length(step) * 10.0f : to;
                send(SDL_MOUSEMOTION, SDL_FINGERMOTION, at);
            }
        }
        send(SDL_MOUSEBUTTONUP, SDL_FINGERUP, at);
    }
    void Click(glm::vec2 at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at);
        Mouse(SDL_MOUSEBUTTONUP, at);
    }

    testing_support::BattleHarness game;
    std::optional<platform::DesktopFrontEnd> frontEnd;
    engine::GameObject* list = nullptr;
    engine::ScrollView* view = nullptr;
    std::vector<engine::Button*> addButtons;
};

TEST_F(ScrollViewInputTest, WheelAndDragsReachTheLastRowWhoseButtonWorksWhereItIsDrawn) {
    // A row of 46 px per book in a 400 px window.
    enum class Way { Wheel, MouseDrag, FingerDrag };
    for (const Way way : {Way::Wheel, Way::MouseDrag, Way::FingerDrag}) {
        SCOPED_TRACE(static_cast<int>(way));
        ASSERT_EQ(addButtons.size(), TextBookManager::instance().textbooks.size());
        ASSERT_GT(addButtons.size(), 9u);
        view->ScrollTo(0.0f);
        const Rect window = ScreenRect(*list);
        EXPECT_FLOAT_EQ(window.size().y, 400.0f);
        EXPECT_FLOAT_EQ(view->maxOffset(), static_cast<float>(addButtons.size()) * 46.0f - 400.0f);
        const std::size_t last = addButtons.size() - 1;
        const glm::vec2 middle = window.center();
        EXPECT_LT(AddButtonRect(last).max.y, window.min.y);  // out of sight below

        if (way == Way::Wheel) {
            Wheel(-1, middle);  // one notch toward the player shows later rows
            EXPECT_FLOAT_EQ(view->offset(), platform::InputPump::kWheelNotch);
            Wheel(-8, middle);
            EXPECT_FLOAT_EQ(view->offset(), view->maxOffset());
            Wheel(1, middle);
            EXPECT_FLOAT_EQ(view->offset(), view->maxOffset() - platform::InputPump::kWheelNotch);
            Wheel(-1, middle);
            Wheel(-1, {middle.x, window.max.y + 30.0f});  // over the header: the list stays
            EXPECT_FLOAT_EQ(view->offset(), view->maxOffset());
        } else {
            // Up the window and beyond: the content follows the pointer and stops at its end.
            Drag(way == Way::FingerDrag, {middle.x, window.min.y + 20.0f}, {{middle.x, window.max.y + 80.0f}});
            EXPECT_FLOAT_EQ(view->offset(), view->maxOffset());
        }

        const Rect lastButton = AddButtonRect(last);
        EXPECT_GE(lastButton.min.y, window.min.y);
        EXPECT_LE(lastButton.max.y, window.max.y);
        const std::int32_t before = Copies(last);
        Click(lastButton.center());
        EXPECT_EQ(Copies(last), before + TextBookManager::kCopiesPerAdd);
    }
}

TEST_F(ScrollViewInputTest, RowsOutsideTheWindowAreNotDrawnThereAndCannotBePressed) {
    const Rect window = ScreenRect(*list);
    // At the top of the list the ninth row straddles the window's bottom edge, the tenth lies
    // wholly below it, past the panel, over the base's own controls.
    const Rect straddling = AddButtonRect(8);
    const Rect hidden = AddButtonRect(9);
    ASSERT_LT(straddling.min.y, window.min.y);
    ASSERT_GT(straddling.max.y, window.min.y);
    ASSERT_LT(hidden.max.y, window.min.y);

    frontEnd->Draw();
    const platform::Picture picture = frontEnd->ReadPicture();
    const auto brightness = [&](float x, float logicalY) {
        const std::size_t at = (static_cast<std::size_t>(WindowY(logicalY)) * 1280u + static_cast<std::size_t>(x)) * 4u;
        return picture.rgba[at] + picture.rgba[at + 1] + picture.rgba[at + 2];
    };
    const float buttonX = straddling.center().x;
    const float panelX = window.min.x + 8.0f;  // left of every row
    const float inside = window.min.y + 3.0f;
    const float outside = window.min.y - 4.0f;  // the panel's bottom margin
    EXPECT_GT(brightness(buttonX, inside), brightness(panelX, inside) + 20) << "the button's visible part";
    EXPECT_NEAR(brightness(buttonX, outside), brightness(panelX, outside), 3) << "nothing of it below the window";

    platform::UiHitTest hits;
    EXPECT_EQ(hits.ButtonAt(game.scene(), {buttonX, inside}), addButtons[8]);
    EXPECT_NE(hits.ButtonAt(game.scene(), {buttonX, outside}), addButtons[8]);
    EXPECT_NE(hits.ButtonAt(game.scene(), hidden.center()), addButtons[9]);
    Click({buttonX, outside});
    EXPECT_EQ(Copies(8), 0);
}

TEST_F(ScrollViewInputTest, APopupOverTheListTakesTheWheelAndTheDragThatWouldScrollIt) {
    const glm::vec2 middle = ScreenRect(*list).center();
    WarningController::instance().Alert("광고가 모두 소진 되었습니다.");
    game.Frames(2);
    ASSERT_TRUE(ScreenRect(*game.scene().Find("AlertPopup")).Contains(middle));
    Wheel(-3, middle);
    Drag(false, middle, {middle + glm::vec2(0.0f, 100.0f)});
    EXPECT_FLOAT_EQ(view->offset(), 0.0f);

    WarningController::instance().Close();
    game.Frames(2);
    Wheel(-3, middle);
    EXPECT_FLOAT_EQ(view->offset(), 3.0f * platform::InputPump::kWheelNotch) << "once the popup is gone";
}

TEST_F(ScrollViewInputTest, ADragThatStartsOnAButtonDoesNotPressIt) {
    // Up and back: the list follows and returns to its top, so the press ends on the button it
    // began on; only how far it went decides.
    const struct {
        const char* name;
        float distance;  // logical pixels up, then back
        bool clicked;
    } cases[] = {{"a jitter is still a click", 6.0f, true}, {"a drag is not", 30.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 on = AddButtonRect(0).center();
        const std::int32_t before = Copies(0);
        Drag(false, on, {on + glm::vec2(0.0f, c.distance), on});
        EXPECT_FLOAT_EQ(view->offset(), 0.0f);
        EXPECT_EQ(Copies(0), before + (c.clicked ? TextBookManager::kCopiesPerAdd : 0));
    }
    // Dragged up through the rows, a press on a row scrolls the list and presses nothing.
    const glm::vec2 on = AddButtonRect(3).center();
    Drag(true, on, {on + glm::vec2(0.0f, 120.0f)});
    EXPECT_FLOAT_EQ(view->offset(), 120.0f);
    for (std::size_t i = 0; i < addButtons.size(); ++i) EXPECT_EQ(Copies(i), i == 0 ? 10 : 0) << i;
}

}  // namespace
