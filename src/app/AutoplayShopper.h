#pragma once
// What the autoplaying player does in the shop at the base: he opens it, watches the
// advertisement offers whose cool-down is over (one video at a time, and only when a video is
// ready), buys the doubling flags and the equipment mods he can pay for, in the order that pays
// him most, and closes it again. He presses only buttons a player could press on the page they
// are on, never buys a premium offer and never makes the shop refuse him.

class ShopItem;
class ShopManager;

class AutoplayShopper {
public:
    void ShopAll();

private:
    // Opens the page the offer is on and presses its buy button.
    void Press(ShopManager& shop, ShopItem& item);
    bool WantsVideo(const ShopManager& shop, const ShopItem& item) const;
    bool WantsToBuy(const ShopItem& item) const;
};
