/*
 * Runs InstallationAccount::LoadOrCreate on real temporary folders and checks both what it returns
 * and what it leaves on disk. The cases are a folder not yet made, a second load, a file with too
 * wide a mode, a file with unusable contents and a directory in the file's place. Modes are read
 * back through stat, so the tests need a POSIX system.
 */
#include "app/InstallationAccount.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "engine/Log.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

unsigned Permissions(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    // Keeps the nine rwx bits and drops the file type, so a regular file's 0100600 compares equal
    // to 0600.
    return info.st_mode & 0777;
}

TEST(InstallationAccountTest, TheFirstStartMakesAnAccountOnlyTheUserCanReadAndLaterStartsKeepIt) {
    engine::LogCapture log;
    testing_support::TempDir dir;
    const std::filesystem::path folder = dir.path() / "new-folder";
    std::string error;
    const std::optional<AccountCredentials> first = InstallationAccount::LoadOrCreate(folder, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->id.rfind("player-", 0), 0u);
    // Seven characters of "player-" and 24 more, 31 in all.
    EXPECT_EQ(first->id.size(), 7u + 24u);
    EXPECT_EQ(first->password.size(), 32u);
    const std::filesystem::path file = folder / InstallationAccount::kFileName;
    EXPECT_EQ(Permissions(file), 0600u);
    // Counted before the later loads, so the one entry belongs to the creation.
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 1);
    for (const engine::LogEntry& entry : log.entries()) {
        EXPECT_EQ(entry.text.find(first->password), std::string::npos) << "the password reached the log";
    }

    const std::optional<AccountCredentials> again = InstallationAccount::LoadOrCreate(folder, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, first->id);
    EXPECT_EQ(again->password, first->password);

    // Another installation is another account.
    const std::optional<AccountCredentials> other = InstallationAccount::LoadOrCreate(dir.path() / "other", error);
    ASSERT_TRUE(other);
    EXPECT_NE(other->id, first->id);
    EXPECT_NE(other->password, first->password);
}

TEST(InstallationAccountTest, AFileOthersCanReadIsNarrowedAndADamagedOneIsKeptAside) {
    engine::LogCapture log;
    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path() / InstallationAccount::kFileName;
    std::string error;
    std::ofstream(file) << R"({"id": "player-kept", "password": "kept-password"})";
    ::chmod(file.c_str(), 0644);
    const std::optional<AccountCredentials> kept = InstallationAccount::LoadOrCreate(dir.path(), error);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, "player-kept");
    EXPECT_EQ(Permissions(file), 0600u);

    // Still valid JSON, but the id is a number and the password is gone, so a syntax check alone
    // would let it through.
    std::ofstream(file, std::ios::trunc) << R"({"id": 3})";
    const std::optional<AccountCredentials> fresh = InstallationAccount::LoadOrCreate(dir.path(), error);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->id, "player-kept");
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            ++aside;
            // The old bytes must survive unchanged under the new name.
            EXPECT_EQ(testing_support::ReadFile(entry.path().string()), R"({"id": 3})");
        }
    }
    EXPECT_EQ(aside, 1);
}

TEST(InstallationAccountTest, AFolderInPlaceOfTheFileIsAnErrorAndIsLeftAlone) {
    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path() / InstallationAccount::kFileName;
    std::filesystem::create_directory(file);
    std::string error;
    EXPECT_FALSE(InstallationAccount::LoadOrCreate(dir.path(), error));
    EXPECT_EQ(error, file.string() + ": is a folder, not a file");
    EXPECT_TRUE(std::filesystem::is_directory(file));
    // Counts the entries: 1 is the directory itself, so nothing was set aside or written next to
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
