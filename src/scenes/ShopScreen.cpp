/*
 * Turns the loaded offers into a working shop: for each offer a ShopItem that holds its data and
 * state, and a card on a page that shows it. Build creates the manager, then goes through the
 * pages; for each offer CopyOffer fills the item, BuildCard lays out the card and hands its
 * buttons and labels back to the item, and the manager collects both. Links between offers are
 * made last, when all items exist. Afterwards control runs through click handlers that call Tap,
 * Buy or Refresh by pointer, so the manager and items must live as long as the buttons.
 */
#include "scenes/ShopScreen.h"

#include <map>
#include <string>

#include "core/CurrencyManager.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "scenes/UiBuilder.h"
#include "settings/ScaleController.h"
#include "shop/ShopManager.h"
#include "ui/GameSystem.h"

namespace {

constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};

// The base button, in the left column above 임무 (랭킹 and 클라우드 are below it).
constexpr glm::vec2 kMenuPosition{90.0f, 68.0f};
constexpr glm::vec2 kMenuSize{150.0f, 56.0f};

// Tabs along the top of the screen, under its title, each with a gold bar under it while its
// page is open.
constexpr float kTabY = -84.0f;        // pixels from the screen's top edge
// Six tabs span 5 * 170 + 150 = 1000 pixels of the 1100 pixel screen; a seventh would reach 1170
// and no longer fit.
constexpr float kTabSpacing = 170.0f;  // pixels between tab centres
constexpr glm::vec2 kTabSize{150.0f, 44.0f};
constexpr float kTabMarkY = -110.0f;
constexpr glm::vec2 kTabMarkSize{130.0f, 4.0f};

// A page fills the screen below the tabs: two rows of five cards.
constexpr float kPageY = -331.0f;  // pixels from the screen's top edge to the page's centre
// Centred at -331, the page runs from 124 to 538 pixels below the screen's top edge, under the tab
// marks that end at 112 and inside the screen's height of 560.
constexpr glm::vec2 kPageSize{1080.0f, 414.0f};
constexpr int kCardsPerRow = 5;
constexpr glm::vec2 kCardSize{204.0f, 200.0f};
// Leaves gaps of 12 pixels across and 14 down between cards. Two rows take 200 + 214 = 414 pixels,
// exactly the page's height.
constexpr glm::vec2 kCardStep{216.0f, 214.0f};  // centre to centre, across and down

// Inside a card, from its top edge down; the buttons from its bottom edge up.
constexpr float kTextWidth = 190.0f;
// Each Y is the centre of its box. Measured down from the card's top, the name takes 5 to 31, the
// description 33 to 55, the contents 58 to 118, the badge 120 to 142 and the button 148 to 192 of
// 200 pixels. The gaps are only 2 to 6 pixels, so a taller box means moving its neighbours.
constexpr float kNameY = -18.0f;
constexpr float kNameHeight = 26.0f;
constexpr float kDescriptY = -44.0f;
constexpr float kDescriptHeight = 22.0f;  // one line
constexpr float kContentsY = -88.0f;
constexpr float kContentsHeight = 60.0f;  // three lines of contents
constexpr float kBadgeY = -131.0f;
constexpr glm::vec2 kBadgeSize{130.0f, 22.0f};
constexpr float kButtonY = 30.0f;
constexpr glm::vec2 kButtonSize{180.0f, 44.0f};

// These strings become part of the object names through OfferKey, so changing one renames the
// cards and items that other code may look up.
const char* KindName(ShopItem::PurchaseType kind) {
    switch (kind) {
        case ShopItem::PurchaseType::KRW: return "KRW";
        case ShopItem::PurchaseType::AD: return "AD";
        case ShopItem::PurchaseType::NORMAL: return "NORMAL";
    }
    return "NORMAL";
}

// An amount as the currency bar writes it: crystals with commas, the rest in the short form.
std::string Amount(const ShopItem::Reward& reward) {
    return reward.currency == Currency::크리스탈 ? CurrencyManager::Comma_Set(reward.value)
                                                 : CurrencyManager::ToCurrencyString(reward.value);
}

// Kind and id: the two gold offers share their id.
std::string OfferKey(const ShopContent::Offer& offer) { return std::string(KindName(offer.purchaseType)) + "_" + offer.id; }

std::string Line(const ShopItem::Reward& reward) { return std::string(CurrencyName(reward.currency)) + " " + Amount(reward); }

// One line per reward without a trailing break; an offer with no rewards gives an empty text. The
// loader's limit of three rewards keeps it within the three lines of kContentsHeight.
std::string Contents(const ShopContent::Offer& offer) {
    std::string text;
    for (const ShopItem::Reward& reward : offer.rewards) {
        if (!text.empty()) text += "\n";
        text += Line(reward);
    }
    return text;
}

// The loader fills priceLabel for KRW and price for NORMAL, so each case reads a field that was
// checked for its kind.
std::string PriceCaption(const ShopContent::Offer& offer) {
    switch (offer.purchaseType) {
        case ShopItem::PurchaseType::KRW: return offer.priceLabel;
        case ShopItem::PurchaseType::AD: return "광고 보기";
        case ShopItem::PurchaseType::NORMAL: return Line(offer.price);
    }
    return {};
}

// Dereferences without a test, so it may only be given objects made by UiBuilder::Button, which
// adds a caption label as a child.
engine::Text& Caption(engine::GameObject& button) { return *button.GetComponentInChildren<engine::Text>(true); }

// Offset of the card's centre from the page's centre, filling rows from the left. Index 0 gives
// (-432, 107); index 7 is column 2 of row 1 and gives (0, -107). Index 10 would start a third row
// below the page, which kMaxOffersPerPage rules out for loaded content.
glm::vec2 CardPosition(std::size_t index) {
    const auto column = static_cast<float>(index % kCardsPerRow);
    const auto row = static_cast<float>(index / kCardsPerRow);
    return glm::vec2((column - static_cast<float>(kCardsPerRow - 1) * 0.5f) * kCardStep.x, kCardStep.y * (0.5f - row));
}

// One offer's card on its page, its parts bound to the offer.
void BuildCard(UiBuilder& ui, engine::GameObject& page, std::size_t index, const ShopContent::Offer& offer,
               ShopItem& item, ShopManager& shop) {
    const std::string name = ShopScreen::CardName(offer);
    const bool premium = offer.purchaseType == ShopItem::PurchaseType::KRW;
    engine::GameObject& card = ui.Panel(name, page, kCentre, CardPosition(index), kCardSize,
                                        premium ? UiTheme::kHighlightRow : UiTheme::kRow);
    ui.Label(name + "Name", card, offer.name, kTop, glm::vec2(0.0f, kNameY), glm::vec2(kTextWidth, kNameHeight),
             UiTheme::kListSize);
    engine::Text& descript = ui.Label(name + "Descript", card, offer.descript, kTop, glm::vec2(0.0f, kDescriptY),
                                      glm::vec2(kTextWidth, kDescriptHeight), UiTheme::kCaptionSize);
    descript.SetColor(UiTheme::kMutedTextColor);
    engine::Text& contents = ui.Label(name + "Contents", card, Contents(offer), kTop, glm::vec2(0.0f, kContentsY),
                                      glm::vec2(kTextWidth, kContentsHeight), UiTheme::kCaptionSize);
    contents.SetColor(UiTheme::kGoldColor);
    // The manager keeps the contents labels of the gold offers because their amounts change during
    // play; the text set above is only the JSON's figure. The kind decides which of the two labels
    // it is.
    if (offer.id == ShopManager::kGold) {
        (offer.purchaseType == ShopItem::PurchaseType::AD ? shop.t_Gold_AD : shop.t_Gold) = &contents;
    }
    if (item.IsCrystalPack()) {
        engine::GameObject& badge =
            ui.Panel(name + "Badge", card, kTop, glm::vec2(0.0f, kBadgeY), kBadgeSize, UiTheme::kHighlightRow);
        ui.Label(name + "BadgeText", badge, "첫 구매 2배", kCentre, glm::vec2(0.0f), kBadgeSize, UiTheme::kCaptionSize)
            .SetColor(UiTheme::kGoldColor);
        item.firstBuy = &badge;
    }

    ShopItem* itemPtr = &item;
    const glm::vec2 buttonAt(0.0f, kButtonY);
    item.buyButton = &ui.Button(name + "Buy", card, PriceCaption(offer), kBottom, buttonAt, kButtonSize,
                                [itemPtr] { itemPtr->Buy(); });
    Caption(*item.buyButton).SetFontSize(UiTheme::kDetailSize);
    // Tested before "action", so a crystal pack gets a second button that can be pressed rather
    // than the disabled one, even if its action flag is set. Both variants share the buy button's
    // place and start hidden. An offer with only "ablity" set gets no second button here.
    if (item.IsCrystalPack()) {
        // A pack already granted once is bought again without its first-grant bonus.
        item.actionButton = &ui.Button(name + "Owned", card, offer.priceLabel, kBottom, buttonAt, kButtonSize,
                                       [itemPtr] { itemPtr->Buy(); });
        Caption(*item.actionButton).SetFontSize(UiTheme::kDetailSize);
        item.actionButton->SetActive(false);
    } else if (offer.action) {
        item.actionButton = &ui.Button(name + "Owned", card, "보유중", kBottom, buttonAt, kButtonSize, {});
        item.actionButton->GetComponent<engine::Button>()->SetInteractable(false);
        item.actionButton->SetActive(false);
    }
    // The lock has the buy button's position and size and is created after it, so it covers the
    // button while shown. It starts hidden, and its label stays empty until a countdown is written
    // to it.
    if (offer.ad) {
        engine::GameObject& lock = ui.Panel(name + "Lock", card, kBottom, buttonAt, kButtonSize, UiTheme::kButton);
        item.t_time = &ui.Label(name + "Time", lock, "", kCentre, glm::vec2(0.0f), kButtonSize, UiTheme::kListSize);
        item.t_time->SetColor(UiTheme::kMutedTextColor);
        item.lock_button = &lock;
        lock.SetActive(false);
    }
}

// Two fields are left out on purpose of the item's data: the description is needed only by the
// card, and addReward holds ids here but item pointers in ShopItem, which Build fills in later.
void CopyOffer(const ShopContent::Offer& offer, ShopItem& item) {
    item.name = offer.name;
    item.id = offer.id;
    item.rewards = offer.rewards;
    item.purchaseType = offer.purchaseType;
    item.price = offer.price;
    item.priceLabel = offer.priceLabel;
    item.action = offer.action;
    item.ablity = offer.ablity;
    item.ad = offer.ad;
    item.timeSaveKey = offer.timeSaveKey;
    item.lock_time = offer.lock_time;
}

}  // namespace

std::string ShopScreen::CardName(const ShopContent::Offer& offer) { return "ShopCard_" + OfferKey(offer); }

ShopManager& ShopScreen::Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas,
                               const ShopContent& content) {
    // The manager wakes first (the gold amounts), then the offers in page order.
    engine::GameObject& shopObject = scene.CreateObject("Shop");
    ShopManager& shop = shopObject.AddComponent<ShopManager>();
    ShopManager* shopPtr = &shop;
    engine::GameObject& panel = ui.BaseScreen("ShopScreen", baseCanvas, "상점");

    std::map<std::string, ShopItem*, std::less<>> byId;
    std::vector<std::pair<ShopItem*, const ShopContent::Offer*>> packages;
    // Centres the row of tabs: four pages give -255, -85, 85 and 255. The size is unsigned, so
    // content must have at least one page; Load guarantees that.
    const float firstTabX = -kTabSpacing * static_cast<float>(content.pages.size() - 1) * 0.5f;
    for (std::size_t p = 0; p < content.pages.size(); ++p) {
        const ShopContent::Page& page = content.pages[p];
        const std::string number = std::to_string(p);
        const float tabX = firstTabX + kTabSpacing * static_cast<float>(p);
        const auto type = static_cast<std::int32_t>(p);
        ui.Button("ShopTab" + number, panel, page.title, kTop, glm::vec2(tabX, kTabY), kTabSize,
                  [shopPtr, type] { shopPtr->Tap(type); });
        engine::GameObject& mark =
            ui.Panel("ShopTabActive" + number, panel, kTop, glm::vec2(tabX, kTabMarkY), kTabMarkSize, UiTheme::kGoldColor);
        // Marks, pages and the number passed to Tap share one index, the page number, so both
        // lists must be filled in page order.
        shop.tap_actives.push_back(&mark);

        engine::GameObject& pageRoot = ui.Node("ShopPage" + number, panel, kTop, glm::vec2(0.0f, kPageY), kPageSize);
        auto& scaler = pageRoot.AddComponent<ScaleController>();
        shop.popups.push_back(&scaler);
        for (std::size_t i = 0; i < page.offers.size(); ++i) {
            const ShopContent::Offer& offer = page.offers[i];
            ShopItem& item = scene.CreateObject("ShopOffer_" + OfferKey(offer), &shopObject).AddComponent<ShopItem>();
            // Has to come before BuildCard, which asks the item and not the offer whether it is a
            // crystal pack.
            CopyOffer(offer, item);
            BuildCard(ui, pageRoot, i, offer, item, shop);
            shop.items.push_back(&item);
            // emplace keeps the first item when an id repeats, as with the two gold offers.
            // Contained ids are not affected, because CheckKeys allows an offer that sets a flag
            // only once.
            byId.emplace(offer.id, &item);
            if (!offer.addReward.empty()) packages.emplace_back(&item, &offer);
        }
        // The page shown at the start follows currentTap, so the open page and the lit mark agree
        // with the manager before the first tap.
        const bool open = p == static_cast<std::size_t>(shop.currentTap);
        if (!open) scaler.Close();
        mark.SetActive(open);
    }
    // Runs after all pages, since a package may stand before its contents. at() would throw for an
    // unknown id, but CheckKeys has already refused such content.
    for (const auto& [package, offer] : packages) {
        for (const std::string& id : offer->addReward) package->addReward.push_back(byId.at(id));
    }
    // Both offers are optional: without them the manager's pointers keep the values they had.
    if (const auto found = byId.find(StoreKey::ad_remove); found != byId.end()) shop.ad_Itme = found->second;
    if (const auto found = byId.find(ShopItem::kSpecialPackage); found != byId.end()) shop.specialPackage = found->second;

    engine::GameObject* panelPtr = &panel;
    // The handler captures pointers by value because it runs long after Build has returned and its
    // locals are gone.
    ui.Button("ShopMenu", baseCanvas, "상점", kLeft, kMenuPosition, kMenuSize, [panelPtr, shopPtr] {
        GameSystem::instance().ButtonSound();
        panelPtr->SetActive(true);
        // The gold amounts follow the best kill gold, which the last battle may have raised.
        shopPtr->Refresh();
    });
    return shop;
}
