#pragma once
// The answer of a typed read from a key-value store: the key is absent, or it holds a value of
// the asked type, or it holds a value of another type (and which one). Readers that only want a
// number use the store's Get functions with a default; a reader that must notice an entry
// written with another type (the ledger converting an old int "Iron" entry) asks for this.
// It holds a copy of the value and knows nothing of the store it came from.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

// The four value types an entry can hold. The order matches the alternatives of StoreValue, and
// the numbers are the ones written to the store file, so they never change.
enum class StoreType : int { Int = 0, Long = 1, Double = 2, String = 3 };

using StoreValue = std::variant<std::int32_t, std::int64_t, double, std::string>;

inline StoreType StoreTypeOf(const StoreValue& value) { return static_cast<StoreType>(value.index()); }

inline const char* StoreTypeName(StoreType type) {
    switch (type) {
        case StoreType::Int: return "int";
        case StoreType::Long: return "long";
        case StoreType::Double: return "double";
        case StoreType::String: return "string";
    }
    return "?";
}

template <typename T>
class StoreRead {
public:
    enum class Status { Absent, Ok, WrongType };

    static StoreRead Absent() { return StoreRead(Status::Absent, T{}, StoreType::Int); }
    static StoreRead Ok(T value, StoreType type) { return StoreRead(Status::Ok, std::move(value), type); }
    static StoreRead WrongType(StoreType storedType) { return StoreRead(Status::WrongType, T{}, storedType); }

    Status status() const { return status_; }
    bool absent() const { return status_ == Status::Absent; }
    bool ok() const { return status_ == Status::Ok; }
    bool wrongType() const { return status_ == Status::WrongType; }

    // The stored value when ok(); a value-initialised T otherwise.
    const T& value() const { return value_; }
    T valueOr(T fallback) const { return ok() ? value_ : std::move(fallback); }
    // The type the entry holds; meaningful when ok() or wrongType().
    StoreType storedType() const { return storedType_; }

private:
    StoreRead(Status status, T value, StoreType storedType)
        : status_(status), value_(std::move(value)), storedType_(storedType) {}

    Status status_;
    T value_;
    StoreType storedType_;
};
