#pragma once
// A routine is a timed sequence written as a C++20 coroutine: it runs until its first
// co_await when started, then the scheduler resumes it when its wait is over. A routine waits
// game time (`co_await Wait(seconds)`), so a time scale of 0 freezes it, or the next frame
// (`co_await NextFrame()`), which runs even at time scale 0. Routines are started through a
// Behaviour (Behaviour::StartRoutine) and never outlive it: deactivating or destroying the
// owner destroys the frame, running the destructors of its live locals.
//
// Pass data to a routine by value; a routine that takes references, or a lambda coroutine with
// captures, dangles after its first suspension.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;

        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* frame, std::size_t size) noexcept;
        static Routine get_return_object_on_allocation_failure() noexcept { return Routine(); }

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the frame over to the scheduler, which owns it from then on.
    Handle Release() { return std::exchange(handle_, nullptr); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_;
};

// Identifies one started routine. A handle of a routine that ended, or whose slot was reused,
// never stops anything: the slot's generation no longer matches.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 means "none"

    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// co_await Wait(seconds): resume after that much game time. Consecutive waits are chained
// from the previous wait's due time, so a loop of waits keeps its rate whatever the frame rate.
// A wait of zero or less waits for the next frame, as NextFrame does.
struct Wait {
    explicit Wait(float delay) : seconds(delay) {}
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume in the next frame's routine phase, even when time is frozen.
// Asked anywhere in a frame (a physics step, an Update, a routine, a clip event), it never
// resumes in that same frame; asked between frames, it resumes in the coming one.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
