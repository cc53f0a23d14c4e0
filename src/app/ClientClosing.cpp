/*
 * Checks the owner's pointer only at scope exit, so a client made after this object is still
 * closed.
 */
#include "app/ClientClosing.h"

ClientClosing::~ClientClosing() {
    if (client_ != nullptr) client_->CloseEarly();
}
