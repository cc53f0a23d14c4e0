#pragma once
// Turns passwords into Argon2id hashes (libsodium's crypto_pwhash_str, salt and parameters kept
// in the hash text) and checks a password against a stored hash. Production uses the interactive
// limits; tests pass the minimum limits so that a hash takes microseconds. At most a few hashes
// run at once in the process, since each holds its memory limit for the whole computation. It
// never stores or logs a password.

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

struct PasswordLimits {
    unsigned long long operations;
    size_t memoryBytes;

    static PasswordLimits Interactive();
    static PasswordLimits Minimum();
};

class PasswordHasher {
public:
    explicit PasswordHasher(PasswordLimits limits);

    std::string Hash(std::string_view password) const;
    bool Verify(const std::string& hash, std::string_view password) const;

private:
    PasswordLimits limits_;
};

}  // namespace backend
