/*
 * Keeps one listener per thread, and each wait remembers the one it began with, so its end reaches
 * that same listener.
 */
#include "backend/BlockingWait.h"

namespace backend {
namespace {

thread_local BlockingWait::Listener* threadListener = nullptr;

}  // namespace

void BlockingWait::Listen(Listener* listener) { threadListener = listener; }

BlockingWait::BlockingWait() : listener_(threadListener) {
    if (listener_ != nullptr) listener_->WaitBegins();
}

BlockingWait::~BlockingWait() {
    if (listener_ != nullptr) listener_->WaitEnds();
}

}  // namespace backend
