#pragma once
// A failed SQLite call, with the extended result code so that a caller can tell a unique-key
// clash (a taken nickname or login id) from a real failure. Thrown by `SqliteDatabase` and
// `SqliteStatement` only.

#include <stdexcept>
#include <string>

namespace backend {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message);

    int code() const { return code_; }
    bool IsUniqueViolation() const;

private:
    int code_;
};

}  // namespace backend
