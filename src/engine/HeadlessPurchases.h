#pragma once
// Premium purchases without a store: every purchase is answered at once, inside the call, with
// the next scripted result (Purchased when none is queued), as if the player had paid. Tests
// queue cancellations and failures as they need and read what was asked for; the headless
// runner keeps the defaults. It takes no money and keeps no receipts.

#include <deque>

#include "engine/PurchaseService.h"

namespace engine {

class HeadlessPurchases : public PurchaseService {
public:
    void Purchase(const PurchaseRequest& request, std::function<void(PurchaseResult)> done) override;

    // Script.
    void QueueResult(PurchaseResult result) { results_.push_back(result); }

    // What happened.
    int purchaseCount() const { return purchaseCount_; }
    const PurchaseRequest& lastRequest() const { return lastRequest_; }

private:
    std::deque<PurchaseResult> results_;
    int purchaseCount_ = 0;
    PurchaseRequest lastRequest_;
};

}  // namespace engine
