#pragma once
// The password account of one installation, for platforms without a sign-in for games when no
// account is configured: an id and a password made at random the first time and kept in
// account.json in the data folder, readable and writable by the user alone. The same folder
// therefore always signs in to the same account, and a fresh folder gets a new one. It never
// logs the password. It does not sign in (the login flow does).

#include <filesystem>
#include <optional>
#include <string>

struct AccountCredentials {
    std::string id;
    std::string password;
};

class InstallationAccount {
public:
    static constexpr const char* kFileName = "account.json";
    static constexpr const char* kIdPrefix = "player-";
    static constexpr int kIdRandomBytes = 12;        // hex digits after the prefix: twice this
    static constexpr int kPasswordRandomBytes = 24;  // base64url characters: 4/3 of this

    // Reads the folder's account, or makes and stores one. A file that cannot be read as an
    // account is kept aside under a dated name and a new account is made; a file others may
    // read is narrowed to the user first. Nothing when the folder cannot hold the file, or when
    // the file is there but cannot be read at all (a folder in its place, an I/O error), which is
    // then left as it is (`error` names the path and says why).
    static std::optional<AccountCredentials> LoadOrCreate(const std::filesystem::path& dataDir, std::string& error);
};
