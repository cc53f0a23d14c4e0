/*
 * Runs coroutines and delayed calls out of one table of reusable slots. Timed work waits in a heap
 * ordered by due time, and routines waiting for the next frame in two lists. Each frame needs
 * SetNow first, which moves the clock and makes earlier waiters due, then RunDue, which resumes
 * those waiters before it works through the heap. A resumed routine queues itself again through
 * SuspendUntil or SuspendNextFrame. Cancelling leaves the heap entry behind; the slot's changed
 * generation makes RunDue skip it.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

namespace {

// The shortest period a repeating call may have; a period of 0 would repeat forever in one frame.
constexpr float kMinRepeatPeriod = 1e-4f;  // seconds

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest there. Equal due times fall back to the sequence number, which runs them in the order
// they were pushed.
bool Later(const auto& a, const auto& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
}

}  // namespace

std::uint64_t HashKey(std::string_view key) {
    std::uint64_t hash = 1469598103934665603ull;
    for (char c : key) {
        // Without the cast, a char above 127 would be sign-extended where char is signed, and the
        // hash would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

RoutineScheduler::RoutineScheduler() {
    slots_.reserve(256);
    heap_.reserve(512);
    frameWaiters_.reserve(64);
    frameWaitersDue_.reserve(64);
    notThisFrame_.reserve(64);
}

void RoutineScheduler::SetNow(double now) {
    now_ = now;
    ++frame_;
    // Appending rather than swapping keeps waiters that are still listed if RunDue did not run in
    // the last frame.
    frameWaitersDue_.insert(frameWaitersDue_.end(), frameWaiters_.begin(), frameWaiters_.end());
    frameWaiters_.clear();
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

std::uint32_t RoutineScheduler::AllocateSlot(SlotKind kind, Behaviour* owner) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // The reference is taken only after emplace_back, which may move the vector. The generation is
    // left as FreeSlot set it, so handles to the slot's former user stay stale.
    Slot& slot = slots_[index];
    slot.kind = kind;
    slot.owner = owner;
    slot.running = false;
    slot.cancelled = false;
    slot.waitingFrame = false;
    slot.period = -1;
    slot.keyHash = 0;
    return index;
}

void RoutineScheduler::FreeSlot(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.kind = SlotKind::Free;
    slot.owner = nullptr;
    slot.frame = nullptr;
    slot.call = nullptr;
    slot.running = false;
    slot.cancelled = false;
    slot.waitingFrame = false;
    // On wraparound 0 is skipped, because a handle with generation 0 means "none".
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(index);
}

void RoutineScheduler::Push(double due, std::uint32_t slot, std::uint64_t firstFrame) {
    PushEntry(DueEntry{due, sequence_++, slot, slots_[slot].generation, firstFrame});
}

void RoutineScheduler::PushEntry(const DueEntry& entry) {
    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), [](const DueEntry& a, const DueEntry& b) { return Later(a, b); });
}

RoutineScheduler::DueEntry RoutineScheduler::PopEarliest() {
    std::pop_heap(heap_.begin(), heap_.end(), [](const DueEntry& a, const DueEntry& b) { return Later(a, b); });
    DueEntry entry = heap_.back();
    heap_.pop_back();
    return entry;
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    Routine::Handle frame = routine.Release();
    if (!frame) {
        Log::Error("a routine could not be started: no memory for its frame");
        return {};
    }
    const std::uint32_t index = AllocateSlot(SlotKind::Routine, owner);
    slots_[index].frame = frame;
    frame.promise().scheduler = this;
    frame.promise().slot = index;
    const RoutineHandle handle{index, slots_[index].generation};
    // Runs the routine at once, up to its first suspension. The handle is built beforehand because
    // a routine that ends here frees its slot and changes the generation; the caller then gets a
    // handle that is already stale.
    Resume(index, now_);
    return handle;
}

void RoutineScheduler::Resume(std::uint32_t index, double logicalNow) {
    {
        Slot& slot = slots_[index];
        slot.logicalNow = logicalNow;
        slot.running = true;
        slot.waitingFrame = false;
    }
    Routine::Handle frame = slots_[index].frame;
    frame.resume();
    Slot& slot = slots_[index];  // the vector may have grown while the routine ran
    slot.running = false;
    // A stop requested while the routine ran is carried out here, once it has suspended and its
    // frame can be destroyed.
    if (frame.done() || slot.cancelled) DestroyRoutine(index);
}

void RoutineScheduler::DestroyRoutine(std::uint32_t index) {
    Routine::Handle frame = slots_[index].frame;
    FreeSlot(index);
    // Destructors of the routine's locals may schedule or stop other work; the slot is already free.
    if (frame) frame.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle || handle.slot >= slots_.size()) return;
    Slot& slot = slots_[handle.slot];
    if (slot.generation != handle.generation || slot.kind != SlotKind::Routine) return;
    // A frame cannot be destroyed while it executes, so the routine is only marked; it still runs
    // on to its next suspension, where Resume destroys it.
    if (slot.running) {
        slot.cancelled = true;
        return;
    }
    DestroyRoutine(handle.slot);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle || handle.slot >= slots_.size()) return false;
    const Slot& slot = slots_[handle.slot];
    return slot.generation == handle.generation && slot.kind == SlotKind::Routine && !slot.cancelled;
}

int RoutineScheduler::RunningCount() const {
    int count = 0;
    for (const Slot& slot : slots_) count += (slot.kind == SlotKind::Routine && !slot.cancelled) ? 1 : 0;
    return count;
}

void RoutineScheduler::SuspendUntil(std::uint32_t slot, float seconds) {
    if (seconds <= 0.0f) {
        SuspendNextFrame(slot);
        return;
    }
    // Counts from the due time the routine was resumed for, not from the clock: due at 1.0 but
    // resumed at 1.02, a Wait of 0.5 ends at 1.5, not 1.52.
    Push(slots_[slot].logicalNow + static_cast<double>(seconds), slot);
}

void RoutineScheduler::SuspendNextFrame(std::uint32_t slot) {
    slots_[slot].waitingFrame = true;
    slots_[slot].frameTicket = frame_;
    frameWaiters_.push_back(slot);
}

void RoutineScheduler::PushCall(std::uint32_t slot, float delay) {
    // A call of zero or less made during a frame is due now, but runs in the next frame, as a
    // routine's wait of zero does: a call that schedules itself again with no delay would
    // otherwise run again and again in the same frame.
    if (delay <= 0.0f) {
        // Asked during frame 7, the call may first run in frame 8. Asked between frames, frame_ is
        // still 7 and the coming SetNow makes it 8, so it runs in the coming frame.
        Push(now_, slot, frame_ + 1);
    } else {
        Push(now_ + static_cast<double>(delay), slot);
    }
}

void RoutineScheduler::Invoke(Behaviour* owner, std::string_view key, std::function<void()> call, float delay) {
    const std::uint32_t index = AllocateSlot(SlotKind::Call, owner);
    slots_[index].keyHash = HashKey(key);
    slots_[index].call = std::move(call);
    PushCall(index, delay);
}

void RoutineScheduler::InvokeRepeating(Behaviour* owner, std::string_view key, std::function<void()> call,
                                       float delay, float period) {
    if (period < kMinRepeatPeriod) {
        Log::Warning("a repeating call was given a period below 0.1 ms; it repeats every 0.1 ms");
        period = kMinRepeatPeriod;
    }
    const std::uint32_t index = AllocateSlot(SlotKind::Call, owner);
    slots_[index].keyHash = HashKey(key);
    slots_[index].call = std::move(call);
    slots_[index].period = period;
    PushCall(index, delay);
}

// Frees every match, because Invoke adds a slot each time and does not replace an earlier call
// with the same key.
void RoutineScheduler::CancelInvoke(Behaviour* owner, std::string_view key) {
    const std::uint64_t hash = HashKey(key);
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.kind == SlotKind::Call && slot.owner == owner && slot.keyHash == hash) FreeSlot(i);
    }
}

bool RoutineScheduler::IsInvoking(const Behaviour* owner, std::string_view key) const {
    const std::uint64_t hash = HashKey(key);
    for (const Slot& slot : slots_) {
        if (slot.kind == SlotKind::Call && slot.owner == owner && slot.keyHash == hash) return true;
    }
    return false;
}

int RoutineScheduler::PendingCallCount() const {
    int count = 0;
    for (const Slot& slot : slots_) count += slot.kind == SlotKind::Call ? 1 : 0;
    return count;
}

void RoutineScheduler::CancelInvokes(Behaviour* owner) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].kind == SlotKind::Call && slots_[i].owner == owner) FreeSlot(i);
    }
}

void RoutineScheduler::StopRoutines(Behaviour* owner) {
    // Loops by index and reads the size on each pass, since destructors run by DestroyRoutine may
    // start work that grows slots_.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.kind != SlotKind::Routine || slot.owner != owner) continue;
        if (slot.running) {
            slot.cancelled = true;
        } else {
            DestroyRoutine(i);
        }
    }
}

void RoutineScheduler::CancelOwner(Behaviour* owner) {
    CancelInvokes(owner);
    StopRoutines(owner);
}

void RoutineScheduler::RunDue() {
    int resumes = 0;

    // Routines that asked for "the next frame" in an earlier frame. A listed slot may since have
    // been stopped and reused by a routine that asked during this frame: that one waits.
    for (std::size_t i = 0; i < frameWaitersDue_.size(); ++i) {  // Clear() may empty the list meanwhile
        const std::uint32_t index = frameWaitersDue_[i];
        const Slot& slot = slots_[index];
        // A ticket from frame 7 passes in frame 8. A reused slot with ticket 8 is skipped here,
        // but it also stands in frameWaiters_ and gets its turn in the next frame.
        if (slot.kind != SlotKind::Routine || !slot.waitingFrame || slot.frameTicket >= frame_) continue;
        Resume(index, now_);
        ++resumes;
    }
    frameWaitersDue_.clear();

    notThisFrame_.clear();
    // Work that becomes due while the loop runs is taken in the same pass, so slow frames are
    // caught up: a loop of Wait(0.1) last resumed for 2.0 runs for 2.1 and 2.2 when now_ is 2.25.
    while (!heap_.empty() && heap_.front().due <= now_) {
        const DueEntry entry = PopEarliest();
        const Slot& slot = slots_[entry.slot];
        if (slot.generation != entry.generation) continue;
        // Set aside until the loop ends; pushed back at once, the entry would come to the front
        // again and the loop would not finish.
        if (entry.firstFrame > frame_) {
            notThisFrame_.push_back(entry);
            continue;
        }
        if (++resumes > kMaxResumesPerFrame) {
            Log::Error("more than 100000 routine resumes and delayed calls in one frame; the rest waits");
            // The entry keeps its due time and sequence, so it does not lose its place in the
            // order.
            PushEntry(entry);
            break;
        }
        if (slot.kind == SlotKind::Routine) {
            Resume(entry.slot, entry.due);
        } else if (slot.kind == SlotKind::Call) {
            Call(entry);
        }
    }
    for (const DueEntry& entry : notThisFrame_) PushEntry(entry);
}

void RoutineScheduler::Call(const DueEntry& entry) {
    Slot& slot = slots_[entry.slot];
    // Moved out of the slot because the call may cancel itself or grow slots_, either of which
    // would disturb the function object while it runs.
    std::function<void()> call = std::move(slot.call);
    const float period = slot.period;
    if (period < 0) {
        // Freed before the call, so the key no longer counts as pending inside it and the call may
        // schedule itself again.
        FreeSlot(entry.slot);
        call();
        return;
    }
    call();
    Slot& after = slots_[entry.slot];
    // A repeating call that cancelled itself has a new generation by now and must not be queued
    // again, even if its slot was reused.
    if (after.generation == entry.generation && after.kind == SlotKind::Call) {
        after.call = std::move(call);
        // Repeats from the due time, so lateness does not add up: due at 3.0 with a period of 0.5
        // and run at 3.2, the next is due at 3.5.
        Push(entry.due + static_cast<double>(period), entry.slot);
    }
}

void RoutineScheduler::Clear() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].kind == SlotKind::Routine) {
            DestroyRoutine(i);
        } else if (slots_[i].kind == SlotKind::Call) {
            FreeSlot(i);
        }
    }
    heap_.clear();
    notThisFrame_.clear();
    frameWaiters_.clear();
    frameWaitersDue_.clear();
}

}  // namespace engine
