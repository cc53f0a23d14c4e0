#pragma once
// Keeps every started routine and every delayed call of one scene, and resumes or calls them
// when their game time has come. Each routine and call has an owner (a Behaviour); cancelling
// the owner destroys all it scheduled. Slots carry generations, so a stale handle never
// reaches a routine that reused the slot. Due entries are taken in time order; a cap on the
// number of resumes per frame catches a runaway chain. Nothing here allocates once the slot
// and queue capacities have grown to the scene's steady state.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
public:
    static constexpr int kMaxResumesPerFrame = 100000;  // more than this in one frame is a bug

    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts the scheduler's frame at the game time `now`, as the scene's clock reads it; called
    // once at the start of every frame. Whatever asks for "the next frame" from here on (a wait
    // of zero or less, NextFrame, a delayed call of zero or less) runs in the frame after this.
    void SetNow(double now);
    double now() const { return now_; }

    // Routines ------------------------------------------------------------------------------
    RoutineHandle Start(Behaviour* owner, Routine routine);
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    int RunningCount() const;

    // Delayed calls -------------------------------------------------------------------------
    // A call keyed by a name; the owner's keys are its own (two owners may use the same key).
    void Invoke(Behaviour* owner, std::string_view key, std::function<void()> call, float delay);
    void InvokeRepeating(Behaviour* owner, std::string_view key, std::function<void()> call, float delay,
                         float period);
    void CancelInvoke(Behaviour* owner, std::string_view key);
    bool IsInvoking(const Behaviour* owner, std::string_view key) const;
    int PendingCallCount() const;

    // Ends every routine and cancels every call of this owner.
    void CancelOwner(Behaviour* owner);
    // Cancels the owner's delayed calls only.
    void CancelInvokes(Behaviour* owner);
    // Ends the owner's routines only.
    void StopRoutines(Behaviour* owner);

    // The routine phase of a frame: resumes routines whose wait is over and routines that
    // asked for the next frame in an earlier frame, and makes the calls that are due, earliest
    // first. Nothing that asked for the next frame during this frame runs before the next.
    void RunDue();

    // Called by the awaiters.
    void SuspendUntil(std::uint32_t slot, float seconds);
    void SuspendNextFrame(std::uint32_t slot);

    // Destroys everything (scene end).
    void Clear();

private:
    enum class SlotKind : std::uint8_t { Free, Routine, Call };

    struct Slot {
        SlotKind kind = SlotKind::Free;
        std::uint32_t generation = 1;
        Behaviour* owner = nullptr;
        // routine
        Routine::Handle frame;
        double logicalNow = 0;  // the due time the routine was last resumed for
        bool running = false;   // on the call stack right now
        bool cancelled = false; // stop requested while running
        bool waitingFrame = false;
        std::uint64_t frameTicket = 0;  // the frame in which it asked for the next frame
        // call
        std::uint64_t keyHash = 0;
        std::function<void()> call;
        float period = -1;  // repeating when >= 0
    };

    struct DueEntry {
        double due;
        std::uint64_t sequence;
        std::uint32_t slot;
        std::uint32_t generation;
        std::uint64_t firstFrame;  // the earliest frame it may run in
    };

    std::uint32_t AllocateSlot(SlotKind kind, Behaviour* owner);
    void FreeSlot(std::uint32_t index);
    void Push(double due, std::uint32_t slot, std::uint64_t firstFrame = 0);
    void PushEntry(const DueEntry& entry);
    DueEntry PopEarliest();
    void Resume(std::uint32_t index, double logicalNow);
    void DestroyRoutine(std::uint32_t index);
    void Call(const DueEntry& entry);
    // Pushes a delayed call at `delay` from now; one of zero or less waits for the next frame.
    void PushCall(std::uint32_t slot, float delay);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<DueEntry> heap_;
    std::vector<DueEntry> notThisFrame_;  // due calls scheduled during this frame for the next
    std::vector<std::uint32_t> frameWaiters_;     // asked for the next frame during this frame
    std::vector<std::uint32_t> frameWaitersDue_;  // asked before this frame: resumed in it
    std::uint64_t sequence_ = 0;
    std::uint64_t frame_ = 0;  // counts SetNow calls: the frame now running
    double now_ = 0;
};

// Hash of a delayed-call key (64-bit FNV-1a); keys are compared by hash.
std::uint64_t HashKey(std::string_view key);

}  // namespace engine
