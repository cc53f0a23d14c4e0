#include "app/InstallationAccount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <random>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/TextFile.h"
#include "engine/Log.h"

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

std::string RandomBytes(int count) {
    std::random_device device;  // the system's entropy source
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(device() & 0xFF));
    return bytes;
}

std::string Hex(const std::string& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

std::string Base64Url(const std::string& bytes) {
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    unsigned int buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
        }
    }
    if (bits > 0) text.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
    return text;
}

// The account in the file's text, or nothing when the text is not one.
std::optional<AccountCredentials> Parse(const std::string& text) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    const auto id = root.find("id");
    const auto password = root.find("password");
    if (id == root.end() || password == root.end() || !id->is_string() || !password->is_string()) return std::nullopt;
    AccountCredentials account{id->get<std::string>(), password->get<std::string>()};
    if (account.id.empty() || account.password.empty()) return std::nullopt;
    return account;
}

// Writes the file with owner-only permissions from the start, never replacing one that exists.
bool Write(const std::filesystem::path& file, const AccountCredentials& account, std::string& error) {
    const std::string text = nlohmann::json{{"id", account.id}, {"password", account.password}}.dump(2) + "\n";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) {
        error = "cannot create " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (!written) error = "cannot write " + file.string() + ": " + std::strerror(errno);
    written = ::close(fd) == 0 && written;
    if (!written) return false;
    // The folder's entry for the new file is synced too: without it a power cut could take the
    // file while the service keeps the account it signs up, and the folder would make another.
    // A folder that cannot be synced (some file systems refuse) still holds the written file.
    const int folder = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0) {
        engine::Log::Warning("cannot sync the folder of " + file.string() + ": " + std::strerror(errno));
    }
    if (folder >= 0) ::close(folder);
    return true;
}

std::filesystem::path AsideName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::array<char, 32> buffer{};
    const std::string stamp(buffer.data(), std::strftime(buffer.data(), buffer.size(), "%Y%m%d-%H%M%S", &local));
    std::filesystem::path aside = file;
    aside += ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = file;
        aside += ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return aside;
}

}  // namespace

std::optional<AccountCredentials> InstallationAccount::LoadOrCreate(const std::filesystem::path& dataDir,
                                                                    std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(dataDir, failure);
    if (failure) {
        error = "cannot create " + dataDir.string() + ": " + failure.message();
        return std::nullopt;
    }
    const std::filesystem::path file = dataDir / kFileName;
    if (std::filesystem::exists(file, failure)) {
        // A file that cannot be read at all (a folder in its place, an I/O error) may hold a
        // sound account: it is never moved aside, and the game does not start without it.
        const std::optional<std::string> text = TextFile::Read(file, error);
        if (!text) return std::nullopt;
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            engine::Log::Warning(file.string() + " could be read by others; it is now the user's alone");
            ::chmod(file.c_str(), kOwnerOnly);
        }
        if (std::optional<AccountCredentials> account = Parse(*text)) return account;
        const std::filesystem::path aside = AsideName(file);
        std::filesystem::rename(file, aside, failure);
        if (failure) {
            error = file.string() + " is not an account and cannot be moved aside: " + failure.message();
            return std::nullopt;
        }
        engine::Log::Warning(file.string() + " is not an account; kept as " + aside.string() + ", a new one is made");
    }
    AccountCredentials account{kIdPrefix + Hex(RandomBytes(kIdRandomBytes)), Base64Url(RandomBytes(kPasswordRandomBytes))};
    if (!Write(file, account, error)) return std::nullopt;
    engine::Log::Info("made the installation's account " + account.id + " in " + file.string());
    return account;
}
