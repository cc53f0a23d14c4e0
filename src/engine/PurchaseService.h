#pragma once
// The store through which premium offers are paid, as the game sees it: start the purchase of
// one product and hear later, on the main thread, how it ended (purchased, cancelled by the
// player, or failed). The request carries what a payment dialog shows: the offer's title and
// its price as the store writes it. Implementations: HeadlessPurchases (tests and the headless
// runner: every purchase is answered at once with a scripted result) and the desktop stand-in
// of the front end. Granting what was bought is the caller's business.

#include <functional>
#include <string>

namespace engine {

enum class PurchaseResult { Purchased = 0, Cancelled = 1, Failed = 2 };

struct PurchaseRequest {
    std::string productId;   // the offer's id
    std::string title;       // the offer's name, as the shop shows it
    std::string priceLabel;  // what it costs, as the shop shows it ("1,200원")
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;
    // Starts buying `request.productId`. `done` is called exactly once on the main thread: within
    // this call or in a later frame (through Runtime::Post), whichever the store needs.
    virtual void Purchase(const PurchaseRequest& request, std::function<void(PurchaseResult)> done) = 0;
};

}  // namespace engine
