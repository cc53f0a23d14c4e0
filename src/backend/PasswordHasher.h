#pragma once
// Turns passwords into Argon2id hashes (libsodium's crypto_pwhash_str, salt and parameters kept
// in the hash text) and checks a password against a stored hash. Production uses the interactive
// limits; tests pass the minimum limits so that a hash takes microseconds. Every hash takes a
// turn of a HashingQueue, since each holds its memory limit for the whole computation; when the
// queue is full it refuses at once with `Busy`. A sign-in for an account without a password
// hash is checked against a stand-in hash of the same cost, so it takes as long as a wrong
// password. It never stores or logs a password.

#include "backend/HashingQueue.h"

#include <cstddef>
#include <stdexcept>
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
    // Every turn to hash was taken and every waiting place too.
    class Busy : public std::runtime_error {
    public:
        Busy() : std::runtime_error("password hashing is busy") {}
    };

    explicit PasswordHasher(PasswordLimits limits, HashingQueue& queue = HashingQueue::Shared());

    std::string Hash(std::string_view password) const;
    bool Verify(const std::string& hash, std::string_view password) const;
    // Spends what a Verify against a hash of these limits spends, and answers false: for a
    // sign-in whose account has no password hash (or does not exist).
    bool VerifyNone(std::string_view password);

private:
    PasswordLimits limits_;
    HashingQueue& queue_;
    std::string standIn_;  // hashed at the first VerifyNone
};

}  // namespace backend
