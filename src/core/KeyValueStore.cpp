/*
 * Serves reads and writes from a map in memory and passes changes in batches to a writer for the
 * file. A setter or DeleteKey edits the map at once and lists the entry in changed_; Save hands
 * that list over, or leaves it to EndGathering while Saves are being gathered. A deleted entry
 * stays in the map, marked absent, until its deletion is handed over. Both recent_ and changed_
 * point into entries_, so no pointer to an erased entry may be followed afterwards. Without a
 * writer the store works in memory alone, and Save and Flush return false.
 */
#include "core/KeyValueStore.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace {

// Rewriting an entry with the value it already holds is no change and costs the next Save
// nothing. Doubles compare by their bits, so a NaN or a -0.0 over 0.0 still counts as a change.
bool SameValue(const StoreValue& a, const StoreValue& b) {
    // The type is part of the value: an integer 5 over a double 5.0 is a change, because reads
    // match the type exactly.
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    }
    return a == b;
}

// A value a setter is given, against the value an entry holds.
bool SameValue(const StoreValue& held, std::string_view text) {
    const std::string* heldText = std::get_if<std::string>(&held);
    return heldText != nullptr && *heldText == text;
}

template <typename T>
bool SameValue(const StoreValue& held, const T& number) {
    // Wrapping the number selects the first overload, which wins over this template for two
    // StoreValues, so the call does not recurse.
    return SameValue(held, StoreValue(number));
}

// Replaces the held value, reusing a held string's buffer for a new text.
void Assign(StoreValue& held, std::string_view text) {
    if (std::string* heldText = std::get_if<std::string>(&held)) {
        heldText->assign(text);
    } else {
        held.emplace<std::string>(text);
    }
}

template <typename T>
void Assign(StoreValue& held, const T& number) {
    held = number;
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(std::filesystem::path file, StoreFile::Clock clock, StoreWriter::Watch watch)
    : file_(std::move(file), std::move(clock)) {
    changed_.reserve(StoreWriter::kChangesPrepared);
    // Loaded entries bypass Set and so are not listed in changed_; the first Save does not send
    // them back. If a key occurs twice, the later value wins.
    for (auto& [key, value] : file_.TakeLoadedEntries()) entries_.insert_or_assign(std::move(key), Entry{std::move(value), true, false, {}});
    // A file found unwritable at opening is told by the opening notice already.
    if (file_.isOpen()) writer_ = std::make_unique<StoreWriter>(file_, file_.waitingToWrite(), watch);
}

KeyValueStore::~KeyValueStore() {
    if (writer_ == nullptr) return;
    // Everything written reaches the writer and is tried once more, then the writer ends.
    gathering_ = false;
    Save();
    Flush();
    // Save delivers notices before its hand-over, so anything the writer met during the Flush is
    // told here, while the writer still exists.
    DeliverNotices();
    writer_.reset();
}

std::size_t KeyValueStore::RecentSlot(std::string_view key) {
    // Fibonacci hashing of the text's address: its top bits pick the slot.
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    // The slot count must be a power of two above 1, since its trailing zero count serves as its
    // logarithm: 64 slots would give 6 bits, a shift of 58 and indexes 0 to 63.
    constexpr int kSlotBits = std::countr_zero(kRecentSlots);
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.data()));
    return static_cast<std::size_t>((address * kGolden) >> (64 - kSlotBits));
}

// A hit needs the same address and length, and then the same text, because a reused buffer can
// hold another key at the same address. Absent entries are returned too, which lets Set revive a
// deleted one.
const KeyValueStore::Entries::value_type* KeyValueStore::Lookup(std::string_view key) const {
    const Recent& recent = recent_[RecentSlot(key)];
    // An empty slot holds no text, which a key without text (a default view) must not match.
    if (recent.entry != nullptr && recent.text == key.data() && recent.size == key.size() &&
        recent.entry->first == key) {
        return recent.entry;
    }
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    Remember(key, &*it);
    return &*it;
}

// Even a const read writes recent_, so two threads must not read one store at the same time. Keys
// that share a slot replace each other, which costs a map search but gives no wrong result.
void KeyValueStore::Remember(std::string_view key, const Entries::value_type* entry) const {
    recent_[RecentSlot(key)] = Recent{key.data(), key.size(), entry};
}

// Hides entries whose deletion still waits for the hand-over.
const KeyValueStore::Entry* KeyValueStore::Find(std::string_view key) const {
    const Entries::value_type* entry = Lookup(key);
    return entry != nullptr && entry->second.present ? &entry->second : nullptr;
}

// No conversion is made: an integer entry read as a double gives WrongType along with its stored
// type, which is how callers can recognise and convert old entries.
template <typename T>
StoreRead<T> KeyValueStore::TryGet(std::string_view key) const {
    const Entry* entry = Find(key);
    if (entry == nullptr) return StoreRead<T>::Absent();
    if (const T* value = std::get_if<T>(&entry->value)) return StoreRead<T>::Ok(*value, StoreTypeOf(entry->value));
    return StoreRead<T>::WrongType(StoreTypeOf(entry->value));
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

// Reads the entry directly, so the text is copied once instead of passing through a StoreRead.
std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    const Entry* entry = Find(key);
    const std::string* text = entry != nullptr ? std::get_if<std::string>(&entry->value) : nullptr;
    return text != nullptr ? *text : std::string(fallback);
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void KeyValueStore::SetLong(std::string_view key, std::int64_t value) { Set(key, value); }
void KeyValueStore::SetDouble(std::string_view key, double value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Set(key, value); }

template <typename T>
void KeyValueStore::Set(std::string_view key, const T& value) {
    Entries::value_type* entry = Lookup(key);
    if (entry == nullptr) {
        entry = &*entries_.emplace(std::string(key), Entry{}).first;
        Remember(key, entry);
        Assign(entry->second.value, value);
    } else if (entry->second.present && SameValue(entry->second.value, value)) {
        return;
    } else {
        Assign(entry->second.value, value);
        // Reached by a deleted entry as well, even when the new value equals the old one, so the
        // pending deletion becomes a Put.
        entry->second.present = true;
    }
    MarkChanged(*entry);
}

bool KeyValueStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void KeyValueStore::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.present) return;
    if (writer_ == nullptr) {
        // recent_ may still point at this entry, so it is cleared before the erase.
        ForgetRecent();
        entries_.erase(it);
        return;
    }
    // Kept in the map because HandOver needs its key to tell the writer about the deletion.
    it->second.present = false;
    MarkChanged(*it);
}

void KeyValueStore::MarkChanged(Entries::value_type& entry) {
    // A memory-only store has nothing to hand over.
    if (writer_ == nullptr || entry.second.changed) return;
    // The flag keeps an entry from being listed twice; a second listing would make HandOver follow
    // a pointer to an entry it had just erased.
    entry.second.changed = true;
    changed_.push_back(&entry);
}

// True means that the writer holds no failed changes at this moment, not that the data is in the
// file; Flush waits for that.
bool KeyValueStore::Save() {
    if (writer_ == nullptr) return false;
    DeliverNotices();
    if (!gathering_) return HandOver();
    saveDue_ = true;
    return !writer_->holdingFailedChanges();
}

// Three Saves in one frame become a single hand-over here. Without a Save, the changes stay listed
// for a later one.
void KeyValueStore::EndGathering() {
    gathering_ = false;
    if (!saveDue_) return;
    saveDue_ = false;
    HandOver();
}

bool KeyValueStore::HandOver() {
    if (changed_.empty() && !writer_->holdingFailedChanges()) return true;
    {
        // The inner block ends the Handoff before any entry it was given is erased below.
        StoreWriter::Handoff handoff(*writer_);
        for (Entries::value_type* entry : changed_) {
            Entry& held = entry->second;
            if (held.present) {
                handoff.Put(entry->first, held.value, held.queued);
            } else {
                handoff.Erase(entry->first, held.queued);
            }
            held.changed = false;
        }
    }
    // Deletions are on their way to the file: the absent entries can go.
    for (Entries::value_type* entry : changed_) {
        if (entry->second.present) continue;
        ForgetRecent();
        entries_.erase(entry->first);
    }
    changed_.clear();
    return !writer_->holdingFailedChanges();
}

bool KeyValueStore::Flush() {
    if (writer_ == nullptr) return false;
    // A gathered Save has not reached the writer yet, so it is handed over first; otherwise the
    // wait would not cover it. Edits made with no Save due stay behind.
    if (saveDue_) {
        saveDue_ = false;
        HandOver();
    }
    return writer_->Flush();
}

void KeyValueStore::DeliverNotices() {
    // TakeNotice runs before the handler is checked, so a notice is taken even when nobody is set
    // to show it.
    if (writer_ != nullptr && writer_->TakeNotice() && noticeHandler_) noticeHandler_(StoreFile::kCannotWriteNotice);
}
