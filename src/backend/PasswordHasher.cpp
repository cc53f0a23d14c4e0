/*
 * Runs libsodium's password hashing under turns from the queue: Hash and Verify each take one
 * first and throw Busy without it, and VerifyNone passes through both.
 */
#include "backend/PasswordHasher.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace backend {
namespace {

// The stand-in's password: any text; no password is ever checked to match it.
constexpr std::string_view kStandInPassword = "outpost stand-in password";

}  // namespace

PasswordLimits PasswordLimits::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordLimits PasswordLimits::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

PasswordHasher::PasswordHasher(PasswordLimits limits, HashingQueue& queue) : limits_(limits), queue_(queue) {
    // A second hasher is fine: sodium_init answers 1 when already initialised, and only a negative
    // value is failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string PasswordHasher::Hash(std::string_view password) const {
    std::vector<char> hash(crypto_pwhash_STRBYTES);
    const auto turn = queue_.Enter();
    if (!turn) throw Busy();
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(), limits_.operations, limits_.memoryBytes) !=
        0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    // Built from a char pointer, the string ends at the first zero byte and leaves out the
    // buffer's padding.
    return hash.data();
}

bool PasswordHasher::Verify(const std::string& hash, std::string_view password) const {
    const auto turn = queue_.Enter();
    if (!turn) throw Busy();
    // Cost and salt come from the hash text, not from limits_, so hashes made under other limits
    // still verify.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::VerifyNone(std::string_view password) {
    // If Hash throws, standIn_ stays empty and the next call tries again.
    if (standIn_.empty()) standIn_ = Hash(kStandInPassword);
    Verify(standIn_, password);
    return false;
}

}  // namespace backend
