/*
 * Routes the stores' notices to the alert popup: start-up findings are gathered into one message,
 * later ones are delivered frame by frame until destruction clears the handler.
 */
#include "ui/SaveFileNotice.h"

#include <string>

#include "core/GameStores.h"
#include "ui/WarningController.h"

void SaveFileNotice::Start() {
    GameStores::SetNoticeHandler([](const std::string& text) { WarningController::instance().Alert(text); });
    std::string message;
    for (const KeyValueStore* store : {&GameStores::progress(), &GameStores::settings()}) {
        if (!store->recoveryNotice()) continue;
        if (message.find(*store->recoveryNotice()) != std::string::npos) continue;  // both stores, one cause
        if (!message.empty()) message += "\n";
        message += *store->recoveryNotice();
    }
    // One call for both stores, since a second Alert would replace the first one's text.
    if (!message.empty()) WarningController::instance().Alert(message);
}

void SaveFileNotice::Update() { GameStores::DeliverNotices(); }

void SaveFileNotice::OnDestroy() { GameStores::SetNoticeHandler({}); }
