#pragma once
// Tells the thread pool that runs the calling thread, for as long as an instance lives, that
// the thread waits on work done elsewhere (a shared commit it joined, a database server's
// answer) rather than working itself, so the pool may let another of its threads take the next task meanwhile. A pool
// listens for its own threads with `Listen`; on any other thread an instance does nothing. It
// decides nothing about waiting: the code that waits holds one around its wait.

namespace backend {

class BlockingWait {
public:
    class Listener {
    public:
        virtual void WaitBegins() = 0;
        virtual void WaitEnds() = 0;

    protected:
        ~Listener() = default;
    };

    // Makes `listener` (or nobody, for nullptr) hear the calling thread's waits from now on.
    static void Listen(Listener* listener);

    BlockingWait();
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

private:
    Listener* listener_;
};

}  // namespace backend
