#pragma once
// The rewarded-video advertising service as the game sees it: initialise once with the game's
// identifier, ask whether a placement has a video ready, and show it; the answer arrives later
// on the main thread with how the viewing ended. Implementations: HeadlessAdvertising (tests
// and the headless runner: readiness and results are scripted) and the desktop stand-in of the
// front end.

#include <functional>
#include <string>

namespace engine {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class AdvertisingService {
public:
    virtual ~AdvertisingService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placementId) const = 0;
    // Shows the placement's video; `done` is called once, in a later frame.
    virtual void Show(const std::string& placementId, std::function<void(ShowResult)> done) = 0;
};

}  // namespace engine
