#pragma once
// A failed database call, sorted into what a caller can act on: a unique-key clash (a taken
// nickname or login id, a row that already exists), a conflict with a concurrent transaction
// that is worth running again (a PostgreSQL serialization failure or deadlock), or anything
// else. Thrown by the `Database` implementations only; its message is for the operator's log and
// never reaches a client.

#include <stdexcept>
#include <string>

namespace backend {

class DatabaseError : public std::runtime_error {
public:
    enum class Kind { UniqueViolation, Conflict, Other };

    DatabaseError(Kind kind, const std::string& message);

    Kind kind() const { return kind_; }
    bool IsUniqueViolation() const { return kind_ == Kind::UniqueViolation; }
    // True when the transaction lost a race with another one and may simply run again.
    bool IsConflict() const { return kind_ == Kind::Conflict; }

private:
    Kind kind_;
};

}  // namespace backend
