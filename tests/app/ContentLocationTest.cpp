// Where the programs look for their content, and an installed game that plays with no source
// tree to lean on.

#include "app/ContentLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Folders are added from the least preferred place to the most preferred, so each result can come
// only from what exists at that moment. Creating them all at first would hide a wrong order.
TEST(ContentLocationTest, BesideTheProgramThenTheInstalledShareFolderThenNothing) {
    testing_support::TempDir dir;
    const fs::path bin = dir.path() / "prefix" / "bin";
    fs::create_directories(bin);
    EXPECT_EQ(ContentLocation::Find(bin), fs::path()) << "neither is there";
    EXPECT_EQ(ContentLocation::Find(fs::path()), fs::path()) << "the program's folder is unknown";

    // The installed place is found relative to the program: from prefix/bin up to prefix, then
    // down to share/outpost/content. The whole prefix can therefore be moved.
    const fs::path installed = dir.path() / "prefix" / "share" / "outpost" / "content";
    fs::create_directories(installed);
    EXPECT_EQ(ContentLocation::Find(bin), installed);

    fs::create_directories(bin / "content");
    // Both folders exist by now, so this tests the preference and not merely that the folder is
    // found.
    EXPECT_EQ(ContentLocation::Find(bin), bin / "content") << "the one beside the program comes first";
}

TEST(ContentLocationTest, TheRunningProgramsFolderIsKnown) {
    EXPECT_TRUE(fs::is_directory(ContentLocation::ProgramFolder()));
}

// The program's bytes hold no path into the source tree's content.
bool NamesTheSourceContent(const fs::path& program) {
    // The program file is read as plain bytes; a std::string may hold zero bytes, so the search
    // covers the whole file and does not stop at the first one.
    const std::string bytes = testing_support::ReadFile(program.string());
    return bytes.find(std::string(OUTPOST_SOURCE_DIR) + "/content") != std::string::npos;
}

// Installs the finished build into a temporary prefix, checks the files, then plays from there. It
// needs cmake on the path and a complete build folder.
TEST(InstallProgramTest, AnInstalledGamePlaysFromAnotherFolderOnItsOwnContent) {
    testing_support::TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const testing_support::ProgramOutput install =
        testing_support::RunProgram("cmake", std::string("--install ") + OUTPOST_BUILD_DIR + " --prefix " + prefix.string());
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const char* file : {"bin/outpost", "bin/outpost-backend", "lib/outpost/outpost-frontend.so",
                             "lib/outpost/outpost-http.so", "share/outpost/content/config.json",
                             "share/outpost/content/ExpDB.csv", "share/outpost/content/backend-boards.json",
                             "share/applications/outpost.desktop", "share/icons/hicolor/256x256/apps/outpost.png"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    // A program that held this path would still run on the build machine by using the source tree,
    // and the run below would prove nothing about the installed content.
    EXPECT_FALSE(NamesTheSourceContent(prefix / "bin/outpost"));
    EXPECT_FALSE(NamesTheSourceContent(prefix / "bin/outpost-backend"));

    // Played from a folder of its own, far from the build and the sources.
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The first argument becomes the start of a shell command, which lets a cd come before the
    // program. No --content-dir is passed, so the program has to find its content from its own
    // location.
    const testing_support::ProgramOutput run = testing_support::RunProgram(
        "cd " + elsewhere.string() + " && " + (prefix / "bin/outpost").string(),
        "--headless --seconds 60 --summary json --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"level\""), std::string::npos) << run.out;
}

}  // namespace
