/*
 * Reads the shop's offers from JSON and stops with a ContentError at the first entry that breaks a
 * rule, so a returned ShopContent has passed the checks below. Load walks the pages and their
 * offers in file order, and ReadOffer turns each entry into an Offer through small readers that
 * receive a location text for their messages. Rules about a single entry are tested while it is
 * read. Rules that compare offers with one another wait for CheckKeys, which needs the full list.
 */
#include "scenes/ShopContent.h"

#include <cmath>
#include <map>
#include <set>

#include "core/GameContent.h"
#include "shop/ShopManager.h"

namespace {

constexpr const char* kFile = "shop.json";
// A cool-down is a whole number of seconds below one day.
constexpr std::int64_t kLongestCooldownSeconds = 24 * 60 * 60 - 1;

using Json = nlohmann::json;

// Both indices count from zero: the third offer of the first page gives shop.json:
// pages[0].offers[2].
std::string Where(std::size_t page, std::size_t offer) {
    return std::string(kFile) + ": pages[" + std::to_string(page) + "].offers[" + std::to_string(offer) + "]";
}

// The text must equal what CurrencyName returns for one of kAllCurrencies, so a currency renamed
// there must be renamed in the JSON as well.
Currency ReadCurrency(const std::string& name, const std::string& where) {
    for (const Currency currency : kAllCurrencies) {
        if (CurrencyName(currency) == name) return currency;
    }
    throw ContentError(where + ": unknown currency \"" + name + "\"");
}

// A currency and a positive, finite amount of it.
ShopItem::Reward ReadReward(const Json& entry, const std::string& where, const char* what) {
    if (!entry.is_object()) throw ContentError(where + ": \"" + what + "\" must be an object");
    ShopItem::Reward reward;
    reward.currency = ReadCurrency(GameContent::Required<std::string>(entry, "currency", where), where);
    reward.value = GameContent::Required<double>(entry, "value", where);
    // The finite test is needed beside the sign test: NaN compares false with everything and would
    // pass "<= 0.0". Fractions such as 0.5 are accepted.
    if (!std::isfinite(reward.value) || reward.value <= 0.0) {
        throw ContentError(where + ": \"" + what + "\" must be a positive amount");
    }
    return reward;
}

// The match is exact, so "krw" is refused. KindName in ShopScreen.cpp writes the same spellings
// into object names.
ShopItem::PurchaseType ReadKind(const std::string& text, const std::string& where) {
    if (text == "KRW") return ShopItem::PurchaseType::KRW;
    if (text == "AD") return ShopItem::PurchaseType::AD;
    if (text == "NORMAL") return ShopItem::PurchaseType::NORMAL;
    throw ContentError(where + ": \"purchaseType\" must be KRW, AD or NORMAL, not \"" + text + "\"");
}

std::string RequiredText(const Json& entry, const char* field, const std::string& where) {
    std::string text = GameContent::Required<std::string>(entry, field, where);
    if (text.empty()) throw ContentError(where + ": \"" + field + "\" is empty");
    return text;
}

ShopContent::Offer ReadOffer(const Json& entry, const std::string& at) {
    ShopContent::Offer offer;
    // The id comes first because the later messages quote it: from here on the location reads like
    // pages[0].offers[2] ("gold") instead of the bare indices.
    offer.id = RequiredText(entry, "id", at);
    const std::string where = at + " (\"" + offer.id + "\")";
    offer.name = RequiredText(entry, "name", where);
    offer.purchaseType = ReadKind(GameContent::Required<std::string>(entry, "purchaseType", where), where);
    if (entry.contains("rewards")) {
        for (const Json& reward : GameContent::RequiredList(entry, "rewards", where)) {
            offer.rewards.push_back(ReadReward(reward, where, "rewards"));
        }
        // The 3 in the message is typed out, so it has to follow kMaxRewardsPerOffer when that
        // changes.
        if (offer.rewards.size() > ShopContent::kMaxRewardsPerOffer) {
            throw ContentError(where + ": a card shows at most 3 \"rewards\"");
        }
    }
    if (offer.purchaseType == ShopItem::PurchaseType::NORMAL) {
        const auto price = entry.find("price");
        if (price == entry.end()) throw ContentError(where + ": missing field \"price\"");
        offer.price = ReadReward(*price, where, "price");
    }
    if (offer.purchaseType == ShopItem::PurchaseType::KRW) offer.priceLabel = RequiredText(entry, "priceLabel", where);
    offer.action = GameContent::Optional<bool>(entry, "action", false, where);
    offer.ablity = GameContent::Optional<bool>(entry, "ablity", false, where);
    offer.ad = GameContent::Optional<bool>(entry, "ad", false, where);
    // The "ad" flag, not the purchase kind AD, is what makes the two cool-down fields mandatory.
    if (offer.ad) {
        offer.timeSaveKey = RequiredText(entry, "timeSaveKey", where);
        const auto lock = entry.find("lockTime");
        // A missing, fractional or non-numeric value becomes 0 and so ends in the range error
        // below. Even 60.0 is refused, since the JSON library stores it as a floating-point
        // number.
        const std::int64_t seconds = lock != entry.end() && lock->is_number_integer() ? lock->get<std::int64_t>() : 0;
        if (seconds < 1 || seconds > kLongestCooldownSeconds) {
            throw ContentError(where + ": \"lockTime\" must be whole seconds from 1 to 86399");
        }
        // A float holds whole numbers exactly up to 16777216, so nothing is lost at 86399.
        offer.lock_time = static_cast<float>(seconds);
    }
    offer.addReward = GameContent::Optional<std::vector<std::string>>(entry, "addReward", {}, where);
    // Together with the self-reference test in CheckKeys this keeps containment one level deep: a
    // contained offer can't contain others, so no cycle can form.
    if (!offer.addReward.empty() && offer.id != ShopItem::kSpecialPackage) {
        throw ContentError(where + ": only \"special_package\" contains other offers");
    }
    offer.descript = GameContent::Optional<std::string>(entry, "descript", "", where);
    return offer;
}

// An id with kCrystalPackMark anywhere in it counts as setting a flag even when "action" and
// "ablity" are both false.
bool SetsFlag(const ShopContent::Offer& offer) {
    return offer.action || offer.ablity || offer.id.find(ShopItem::kCrystalPackMark) != std::string::npos;
}

// Flags and cool-down keys are progress-store keys of their own; contained offers must exist
// and set a flag (the package counts as owned through them).
void CheckKeys(const ShopContent& content) {
    std::map<std::string, std::size_t> uses;
    std::set<std::string> flagged;
    std::set<std::string> timeKeys;
    for (const ShopContent::Page& page : content.pages) {
        for (const ShopContent::Offer& offer : page.offers) {
            // Counts each listing, flagged or not, so a flagged offer also clashes with an
            // unflagged one of the same id. An id listed twice with no flag on either passes.
            ++uses[offer.id];
            if (SetsFlag(offer)) flagged.insert(offer.id);
            // insert reports false in second when the key is already in the set.
            if (offer.ad && !timeKeys.insert(offer.timeSaveKey).second) {
                throw ContentError(std::string(kFile) + ": offer \"" + offer.id + "\": \"timeSaveKey\" \"" +
                                   offer.timeSaveKey + "\" is used twice");
            }
        }
    }
    for (const std::string& id : flagged) {
        if (uses[id] > 1) throw ContentError(std::string(kFile) + ": offer \"" + id + "\" sets a flag and is listed twice");
    }
    // Needs a pass of its own: a package may be listed before the offers it contains, so the
    // flagged ids must be complete first.
    for (const ShopContent::Page& page : content.pages) {
        for (const ShopContent::Offer& offer : page.offers) {
            for (const std::string& contained : offer.addReward) {
                if (!flagged.count(contained) || contained == offer.id) {
                    throw ContentError(std::string(kFile) + ": offer \"" + offer.id + "\" contains \"" + contained +
                                       "\", which is no other offer that sets a flag");
                }
            }
        }
    }
}

}  // namespace

ShopContent ShopContent::Load() {
    const Json root = GameContent::LoadJson(kFile);
    ShopContent content;
    for (const Json& pageEntry : GameContent::RequiredList(root, "pages", kFile)) {
        // The page is appended only at the end of the loop body, so the current size is its index.
        // The offers below are numbered the same way.
        const std::size_t pageIndex = content.pages.size();
        const std::string where = std::string(kFile) + ": pages[" + std::to_string(pageIndex) + "]";
        Page page;
        page.title = RequiredText(pageEntry, "title", where);
        for (const Json& offerEntry : GameContent::RequiredList(pageEntry, "offers", where)) {
            Offer offer = ReadOffer(offerEntry, Where(pageIndex, page.offers.size()));
            if (offer.id == ShopManager::kGold && pageIndex != static_cast<std::size_t>(ShopManager::kGoldPage)) {
                throw ContentError(Where(pageIndex, page.offers.size()) +
                                   " (\"gold\"): the gold offers belong on the gold page, pages[3]");
            }
            page.offers.push_back(std::move(offer));
        }
        if (page.offers.empty() || page.offers.size() > kMaxOffersPerPage) {
            throw ContentError(where + ": a page holds 1 to 10 offers");
        }
        content.pages.push_back(std::move(page));
    }
    // Guarantees that the gold page exists, so code that takes loaded content can rely on more
    // than one page.
    if (content.pages.size() <= static_cast<std::size_t>(ShopManager::kGoldPage)) {
        throw ContentError(std::string(kFile) + ": \"pages\" needs at least 4, the fourth the gold page");
    }
    CheckKeys(content);
    return content;
}
