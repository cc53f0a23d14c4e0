/*
 * Hands the message to std::runtime_error and keeps the kind beside it.
 */
#include "backend/DatabaseError.h"

namespace backend {

DatabaseError::DatabaseError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

}  // namespace backend
