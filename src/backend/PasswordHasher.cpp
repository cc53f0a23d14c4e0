#include "backend/PasswordHasher.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>
#include <vector>

namespace backend {
namespace {

constexpr std::ptrdiff_t kConcurrentHashes = 4;  // hashes computed at once in the process

std::counting_semaphore<kConcurrentHashes>& HashGate() {
    static std::counting_semaphore<kConcurrentHashes> gate(kConcurrentHashes);
    return gate;
}

class GateTicket {
public:
    GateTicket() { HashGate().acquire(); }
    ~GateTicket() { HashGate().release(); }
    GateTicket(const GateTicket&) = delete;
    GateTicket& operator=(const GateTicket&) = delete;
};

}  // namespace

PasswordLimits PasswordLimits::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordLimits PasswordLimits::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

PasswordHasher::PasswordHasher(PasswordLimits limits) : limits_(limits) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string PasswordHasher::Hash(std::string_view password) const {
    std::vector<char> hash(crypto_pwhash_STRBYTES);
    GateTicket ticket;
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(), limits_.operations, limits_.memoryBytes) !=
        0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return hash.data();
}

bool PasswordHasher::Verify(const std::string& hash, std::string_view password) const {
    GateTicket ticket;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace backend
