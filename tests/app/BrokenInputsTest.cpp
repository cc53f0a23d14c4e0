/*
 * Starts the real program on inputs broken in one place and checks its exit status and the text on
 * its error stream. The table at the end supplies the cases, and the single test body runs them.
 * For each case, breakIt damages a temporary copy, the program runs on it, and says then builds
 * the expected words from the same paths. Adding a case takes one more table entry and no new test
 * code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The program's exit statuses for a broken command line or configuration, broken content, and an
// account that cannot be set up.
constexpr int kExitUsage = 2;
constexpr int kExitContent = 3;
constexpr int kExitSetUp = 4;

// The stream is a temporary, so it is flushed and closed when the statement ends. The program
// started afterwards therefore finds the whole text on disk. An existing file is cut to nothing
// first.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }

// Each case breaks one input of a fresh copy of the content, data folder or configuration file,
// and names the path or words the error must show.
struct BrokenInput {
    const char* name;
    std::function<void(const fs::path& content, const fs::path& data, const fs::path& config)> breakIt;
    // When false, no --config is passed, and the program runs on the config.json inside the
    // content folder.
    bool useConfig;
    int status;
    // A function and not a fixed string, because the paths lie in a temporary folder known only
    // once the test runs.
    std::function<std::string(const fs::path& content, const fs::path& data, const fs::path& config)> says;
};

// GoogleTest finds this by its name and prints the case's name on a failure. Without it the struct
// would be shown as raw bytes.
void PrintTo(const BrokenInput& input, std::ostream* out) { *out << input.name; }

class BrokenInputTest : public ::testing::TestWithParam<BrokenInput> {};

TEST_P(BrokenInputTest, EndsTheProgramWithAClearMessageAndItsStatus) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content";
    const fs::path data = dir.path() / "data";
    const fs::path config = dir.path() / "mine.json";
    // The copy keeps the shared content intact, so a case can delete or overwrite files without
    // spoiling the others.
    fs::copy(OUTPOST_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::create_directory(data);
    const BrokenInput& input = GetParam();
    input.breakIt(content, data, config);

    // The time limit matters when a broken input is wrongly accepted: the run then ends by itself
    // and fails on its status, where an endless game would hang the suite.
    std::string arguments = "--headless --seconds 20 --content-dir " + content.string() + " --data-dir " + data.string();
    if (input.useConfig) arguments += " --config " + config.string();
    const testing_support::ProgramOutput run = testing_support::RunProgram(OUTPOST_BINARY, arguments);
    EXPECT_EQ(run.status, input.status) << run.err;
    EXPECT_NE(run.err.find(input.says(content, data, config)), std::string::npos) << run.err;
}

// A file replaced by a folder of the same name.
void MakeFolder(const fs::path& file) {
    // Removing a path that does not exist is no error, so this also serves mine.json and
    // account.json, which are absent until a case makes them.
    fs::remove(file);
    fs::create_directory(file);
}

// The status follows the place of the fault: 3 for the content folder, including its default
// config.json, 2 for the file given by --config, and 4 for the account in the data folder. In
// ExperienceTableFalls the values go 0, 40, 10, so the third row is the first to drop; the header
// is not counted, hence "data row 3". The last lambda turns the names into test names, so they
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BrokenInputTest,
    ::testing::Values(
        BrokenInput{"ContentFileIsAFolder", [](auto& content, auto&, auto&) { MakeFolder(content / "battle.json"); },
                    false, kExitContent,
                    [](auto& content, auto&, auto&) { return (content / "battle.json").string() + ": is a folder"; }},
        BrokenInput{"DefaultConfigurationIsAFolder",
                    [](auto& content, auto&, auto&) { MakeFolder(content / "config.json"); }, false, kExitContent,
                    [](auto& content, auto&, auto&) { return (content / "config.json").string() + ": is a folder"; }},
        BrokenInput{"ExperienceTableIsAFolder", [](auto& content, auto&, auto&) { MakeFolder(content / "ExpDB.csv"); },
                    false, kExitContent,
                    [](auto& content, auto&, auto&) { return (content / "ExpDB.csv").string() + ": is a folder"; }},
        BrokenInput{"ExperienceTableHasOnlyItsHeader",
                    [](auto& content, auto&, auto&) { Write(content / "ExpDB.csv", "레벨,필요 경험치\n"); }, false,
                    kExitContent,
                    [](auto& content, auto&, auto&) { return (content / "ExpDB.csv").string() + ": the table has no rows"; }},
        BrokenInput{"ExperienceTableFalls",
                    [](auto& content, auto&, auto&) { Write(content / "ExpDB.csv", "레벨,필요 경험치\n1,0\n2,40\n3,10\n"); },
                    false, kExitContent,
                    [](auto& content, auto&, auto&) { return (content / "ExpDB.csv").string() + ": data row 3"; }},
        BrokenInput{"ContentNumberBeyondADouble",
                    [](auto& content, auto&, auto&) {
                        const std::string text = testing_support::ReadFile((content / "growth.json").string());
                        // 1e400 exceeds the largest double, about 1.8e308. The rest of the file is
                        // kept after the new member, so the number is its one fault. This needs at
                        // least one member in the original object: with none, the comma before the
                        // closing brace would be the error instead.
                        Write(content / "growth.json", "{\"overflow\": 1e400, " + text.substr(text.find('{') + 1));
                    },
                    false, kExitContent,
                    [](auto& content, auto&, auto&) { return (content / "growth.json").string() + ": not valid JSON"; }},
        BrokenInput{"ConfigurationFileIsAFolder", [](auto&, auto&, auto& config) { MakeFolder(config); }, true,
                    kExitUsage, [](auto&, auto&, auto& config) { return config.string() + ": is a folder"; }},
        BrokenInput{"ConfiguredAccountWithoutAPassword",
                    [](auto&, auto&, auto& config) { Write(config, R"({"account": {"id": "dev", "password": ""}})"); },
                    true, kExitUsage,
                    [](auto&, auto&, auto& config) { return config.string() + ": /account/password is empty"; }},
        BrokenInput{"InstallationAccountIsAFolder", [](auto&, auto& data, auto&) { MakeFolder(data / "account.json"); },
                    false, kExitSetUp,
                    [](auto&, auto& data, auto&) { return (data / "account.json").string() + ": is a folder"; }}),
    [](const ::testing::TestParamInfo<BrokenInput>& param) { return std::string(param.param.name); });

}  // namespace
