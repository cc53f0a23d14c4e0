/*
 * Records each request and answers it before returning; the result leaves the queue first, so a
 * callback can purchase again.
 */
#include "engine/HeadlessPurchases.h"

namespace engine {

void HeadlessPurchases::Purchase(const PurchaseRequest& request, std::function<void(PurchaseResult)> done) {
    ++purchaseCount_;
    lastRequest_ = request;
    PurchaseResult result = PurchaseResult::Purchased;
    if (!results_.empty()) {
        result = results_.front();
        results_.pop_front();
    }
    if (done) done(result);
}

}  // namespace engine
