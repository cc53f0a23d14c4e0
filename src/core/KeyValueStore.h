#pragma once
// One persistent key-value store of the game (progress or settings): typed entries (int, long,
// double, string) under case-sensitive keys. Writes change the in-memory map at once, which is
// what every read sees; Save() makes all writes since the last Save durable in one transaction
// of its StoreFile, and the destructor saves, so a normal exit keeps everything. It knows no key
// of the game (they are in StoreKeys.h) and never throws: file trouble is logged, a store that
// could not keep its file says so through recoveryNotice() for the player, and a file that cannot
// be written during play is told once through the notice handler until a save succeeds again.
//
// Why a saved entry survives the process being killed at any instant (a write-ahead log with full
// syncs), and how every value including NaN is kept bit for bit, is explained in StoreFile.h.

#include "core/StoreFile.h"
#include "core/StoreRead.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

class KeyValueStore {
public:
    // A store that never touches a file (tests, or a game run that must not persist anything).
    KeyValueStore();
    // Opens the store file (see StoreFile for creation, checks and recovery). The clock names a
    // damaged file that is moved aside; the system clock when empty.
    explicit KeyValueStore(std::filesystem::path file, StoreFile::Clock clock = {});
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

    // Writes the keys changed or deleted since the last successful Save, all in one transaction.
    // Returns true when every write so far is durable; false for a memory-only store or a failed
    // write (logged; the changes stay pending and the next Save tries them again).
    bool Save();

    // Called with the text for the player when a Save finds the file cannot be written (full disk,
    // read-only, I/O error): once, and again only after a later Save has succeeded.
    using NoticeHandler = std::function<void(const std::string&)>;
    void SetNoticeHandler(NoticeHandler handler) { noticeHandler_ = std::move(handler); }

    // False when the store lives in memory only.
    bool persistent() const { return file_.isOpen(); }
    // Set when the file was damaged and moved aside, or could not be used at all: the text to
    // show the player.
    const std::optional<std::string>& recoveryNotice() const { return file_.recoveryNotice(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    template <typename T>
    StoreRead<T> TryGet(std::string_view key) const;
    void Set(std::string_view key, StoreValue value);
    void MarkChanged(std::string_view key);
    bool WriteChanges();

    StoreFile file_;
    std::unordered_map<std::string, StoreValue, KeyHash, std::equal_to<>> entries_;
    // Keys written or deleted since the last successful Save.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> changed_;
    NoticeHandler noticeHandler_;
    // Set while the player has been told that the file cannot be written and no Save has
    // succeeded since.
    bool toldCannotWrite_ = false;
};
