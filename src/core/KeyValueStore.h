#pragma once
// One persistent key-value store of the game (progress or settings): typed entries (int, long,
// double, string) under case-sensitive keys. Writes change the in-memory map at once, which is
// what every read sees. Save() hands the entries changed since the last Save to the store's
// writer thread (StoreWriter) and returns at once: the writer commits them in one transaction
// within about one commit's time, so no frame waits for the disk. Flush() waits for the writer's
// commits of the Saves so far, and the destructor saves and waits, so a normal exit keeps
// everything. It knows no key of the
// game (they are in StoreKeys.h) and never throws: file trouble is logged, a store that could not
// keep its file says so through recoveryNotice() for the player, and a file that cannot be
// written during play is told once through the notice handler, on the game thread, until a
// commit succeeds again. It is used from the game thread only.
//
// Why a committed entry survives the process being killed at any instant (a write-ahead log with
// full syncs), and how every value including NaN is kept bit for bit, is explained in
// StoreFile.h; a kill before the writer has committed a Save loses that Save whole, never part.

#include "core/StoreFile.h"
#include "core/StoreRead.h"
#include "core/StoreWriter.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class KeyValueStore {
public:
    // A store that never touches a file (tests, or a game run that must not persist anything).
    KeyValueStore();
    // Opens the store file (see StoreFile for creation, checks and recovery). The clock names a
    // damaged file that is moved aside; the system clock when empty. The watch is how the writer
    // waits for the next Save (StoreWriter::Watch).
    explicit KeyValueStore(std::filesystem::path file, StoreFile::Clock clock = {}, StoreWriter::Watch watch = {});
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The stored value, or fallback when the key is absent or holds another type.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    std::int64_t GetLong(std::string_view key, std::int64_t fallback = 0) const;
    double GetDouble(std::string_view key, double fallback = 0.0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    // Tells an absent key, a value, and an entry of another type apart.
    StoreRead<std::int32_t> TryGetInt(std::string_view key) const;
    StoreRead<std::int64_t> TryGetLong(std::string_view key) const;
    StoreRead<double> TryGetDouble(std::string_view key) const;
    StoreRead<std::string> TryGetString(std::string_view key) const;

    // Create or replace the entry; it takes the type of the value.
    void SetInt(std::string_view key, std::int32_t value);
    void SetLong(std::string_view key, std::int64_t value);
    void SetDouble(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Hands the keys changed or deleted since the last Save to the writer, which commits them in
    // one transaction (with those of any Save still waiting for it), and returns without waiting
    // (while gathering, the hand-over waits for the frame's end; see BeginGathering).
    // False for a memory-only store, and while the last commit failed (logged): its changes stay
    // pending and this Save has the writer try them again. Allocates nothing once the store has
    // seen saves of this size.
    bool Save();
    // Waits until the writer has tried every Save so far; true when all of them are in the file.
    // Writes made since the last Save stay in memory: only a Save hands them over.
    bool Flush();

    // Between these two, which the game calls at the start and the end of every frame, a Save
    // only notes that a hand-over is due, and EndGathering makes the one hand-over, with every
    // change of the frame: a frame that saves several times (a kill that levels up, then a
    // second kill) wakes the writer once, and each Save still reaches the writer in the frame
    // that made it. A Flush or the destructor hands a due Save over first.
    void BeginGathering() { gathering_ = true; }
    void EndGathering();

    // Called on the game thread with the text for the player once a commit has found the file
    // cannot be written (full disk, read-only, I/O error): once, and again only after a later
    // commit has succeeded. The writer never calls it: the notice waits for DeliverNotices, which
    // Save and the destructor call, and which the game calls every frame.
    using NoticeHandler = std::function<void(const std::string&)>;
    void SetNoticeHandler(NoticeHandler handler) { noticeHandler_ = std::move(handler); }
    void DeliverNotices();

    // False when the store lives in memory only.
    bool persistent() const { return writer_ != nullptr; }
    // Set when the file was damaged and moved aside, or could not be used at all: the text to
    // show the player.
    const std::optional<std::string>& recoveryNotice() const { return file_.recoveryNotice(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    // A deleted key stays as an absent entry until the next Save has handed its deletion over.
    struct Entry {
        StoreValue value;
        bool present = true;
        bool changed = false;  // since the last Save
        StoreWriter::QueuedAt queued;
    };
    using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    template <typename T>
    StoreRead<T> TryGet(std::string_view key) const;
    const Entry* Find(std::string_view key) const;
    // The entry under the key, absent ones included; null when the map has none.
    const Entries::value_type* Lookup(std::string_view key) const;
    Entries::value_type* Lookup(std::string_view key) {
        return const_cast<Entries::value_type*>(std::as_const(*this).Lookup(key));
    }
    void Remember(std::string_view key, const Entries::value_type* entry) const;
    // Before an entry leaves the map.
    void ForgetRecent() const { recent_.fill(Recent{}); }
    template <typename T>
    void Set(std::string_view key, const T& value);
    void MarkChanged(Entries::value_type& entry);
    // What Save does when it does not gather: the changed entries go to the writer now.
    bool HandOver();

    // The entries of the keys used last, by the address of the caller's key text: the game names
    // its keys with constants, so a kill's dozen reads and writes find their entries without
    // hashing a key. A slot is a guess that is checked against the entry's own key, so a caller's
    // text that changed in place is never taken for another key.
    struct Recent {
        const char* text = nullptr;
        std::size_t size = 0;
        const Entries::value_type* entry = nullptr;
    };
    static constexpr std::size_t kRecentSlots = 64;  // a power of two
    static std::size_t RecentSlot(std::string_view key);

    StoreFile file_;
    Entries entries_;
    mutable std::array<Recent, kRecentSlots> recent_{};
    // Entries written or deleted since the last Save; it keeps its capacity from Save to Save,
    // and starts with room for as many changes as a writer's batch has slots.
    std::vector<Entries::value_type*> changed_;
    NoticeHandler noticeHandler_;
    bool gathering_ = false;  // inside a frame: Saves wait for EndGathering
    bool saveDue_ = false;    // a Save was gathered and not handed over yet
    // Declared after the file, which it writes until it ends; none for a memory-only store.
    std::unique_ptr<StoreWriter> writer_;
};
