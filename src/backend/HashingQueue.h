#pragma once
// The gate in front of the password hashes: a few run at once (each holds its memory limit for
// the whole computation), a few more wait their turn, and any beyond those are turned away at
// once, so a flood of sign-ins cannot hold every worker of the server behind the hashes while
// saves and ranking reads wait. It counts the hashes it let through. It knows nothing of
// passwords; PasswordHasher passes through it.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace backend {

class HashingQueue {
public:
    static constexpr size_t kRunningHashes = 4;  // hashes computed at once in the process
    // Hashes waiting for a turn; with the server's 8 workers, 2 always stay free for the rest.
    static constexpr size_t kWaitingHashes = 2;

    // A turn to hash, held until it is destroyed.
    class Turn {
    public:
        explicit Turn(HashingQueue& queue) : queue_(&queue) {}
        Turn(Turn&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (queue_ != nullptr) queue_->Leave();
        }

    private:
        HashingQueue* queue_;
    };

    HashingQueue(size_t running, size_t waiting);
    // The one queue of the process, which every service's hasher shares by default.
    static HashingQueue& Shared();

    // A turn, after waiting for one when all are taken; nothing when the waiting places are
    // full too.
    std::optional<Turn> Enter();
    // Hashes let through so far, and hashes waiting for a turn now.
    size_t admitted() const;
    size_t waiting() const;

private:
    void Leave();

    const size_t running_;
    const size_t waiting_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    size_t busy_ = 0;
    size_t queued_ = 0;
    size_t admitted_ = 0;
};

}  // namespace backend
