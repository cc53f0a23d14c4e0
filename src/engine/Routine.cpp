/*
 * Takes coroutine frames from the frame pool and passes each awaiter's suspension to the
 * scheduler, reached through the promise's scheduler and slot, which must be set before the first
 * resume.
 */
#include "engine/Routine.h"

#include "engine/FramePool.h"
#include "engine/Log.h"
#include "engine/RoutineScheduler.h"

namespace engine {

void* Routine::promise_type::operator new(std::size_t size) noexcept { return FramePool::Allocate(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    FramePool::Release(frame, size);
}

// Swallowing the exception lets the coroutine reach its final suspension, where the scheduler
// finds it done and frees its slot.
void Routine::promise_type::unhandled_exception() noexcept {
    Log::Error("a routine ended with an exception; it is stopped");
}

void Wait::await_suspend(Routine::Handle routine) const noexcept {
    routine.promise().scheduler->SuspendUntil(routine.promise().slot, seconds);
}

void NextFrame::await_suspend(Routine::Handle routine) const noexcept {
    routine.promise().scheduler->SuspendNextFrame(routine.promise().slot);
}

}  // namespace engine
