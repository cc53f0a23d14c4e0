#include "core/KeyValueStore.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace {

// Rewriting an entry with the value it already holds is no change and costs the next Save
// nothing. Doubles compare by their bits, so a NaN or a -0.0 over 0.0 still counts as a change.
bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    }
    return a == b;
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(std::filesystem::path file, StoreFile::Clock clock) : file_(std::move(file), std::move(clock)) {
    for (auto& [key, value] : file_.TakeLoadedEntries()) entries_.insert_or_assign(std::move(key), std::move(value));
    // A file found unwritable at opening is told by the opening notice already.
    toldCannotWrite_ = file_.waitingToWrite();
}

KeyValueStore::~KeyValueStore() { Save(); }

template <typename T>
StoreRead<T> KeyValueStore::TryGet(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return StoreRead<T>::Absent();
    if (const T* value = std::get_if<T>(&it->second)) return StoreRead<T>::Ok(*value, StoreTypeOf(it->second));
    return StoreRead<T>::WrongType(StoreTypeOf(it->second));
}

StoreRead<std::int32_t> KeyValueStore::TryGetInt(std::string_view key) const { return TryGet<std::int32_t>(key); }
StoreRead<std::int64_t> KeyValueStore::TryGetLong(std::string_view key) const { return TryGet<std::int64_t>(key); }
StoreRead<double> KeyValueStore::TryGetDouble(std::string_view key) const { return TryGet<double>(key); }
StoreRead<std::string> KeyValueStore::TryGetString(std::string_view key) const { return TryGet<std::string>(key); }

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t fallback) const {
    return TryGetInt(key).valueOr(fallback);
}

std::int64_t KeyValueStore::GetLong(std::string_view key, std::int64_t fallback) const {
    return TryGetLong(key).valueOr(fallback);
}

double KeyValueStore::GetDouble(std::string_view key, double fallback) const {
    return TryGetDouble(key).valueOr(fallback);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    return TryGetString(key).valueOr(std::string(fallback));
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void KeyValueStore::SetLong(std::string_view key, std::int64_t value) { Set(key, value); }
void KeyValueStore::SetDouble(std::string_view key, double value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void KeyValueStore::Set(std::string_view key, StoreValue value) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), std::move(value));
    } else if (SameValue(it->second, value)) {
        return;
    } else {
        it->second = std::move(value);
    }
    MarkChanged(key);
}

bool KeyValueStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    MarkChanged(key);
}

void KeyValueStore::MarkChanged(std::string_view key) {
    if (changed_.find(key) == changed_.end()) changed_.emplace(key);
}

bool KeyValueStore::Save() {
    if (!file_.isOpen()) return false;
    if (changed_.empty()) return true;
    if (WriteChanges()) {
        changed_.clear();
        toldCannotWrite_ = false;
        return true;
    }
    if (file_.waitingToWrite() && !toldCannotWrite_) {
        toldCannotWrite_ = true;
        if (noticeHandler_) noticeHandler_(StoreFile::kCannotWriteNotice);
    }
    return false;
}

bool KeyValueStore::WriteChanges() {
    if (!file_.Begin()) {
        file_.Rollback();
        return false;
    }
    for (const std::string& key : changed_) {
        const auto it = entries_.find(key);
        const bool written = it != entries_.end() ? file_.Put(key, it->second) : file_.Erase(key);
        if (!written) {
            file_.Rollback();
            return false;
        }
    }
    if (!file_.Commit()) {
        file_.Rollback();
        return false;
    }
    return true;
}
