#include "core/KeyValueStore.h"

#include "core/StoreKeys.h"
#include "engine/Log.h"
#include "support/StoreIntegrity.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

const std::string kDamagedNotice = "저장 데이터가 손상되어 새로 시작합니다. 이전 파일은 보관되었습니다: ";
const std::string kMemoryOnlyNotice = "저장 파일을 사용할 수 없어 이번 진행 상황은 저장되지 않습니다.";

StoreFile::Clock FixedClock() {
    return [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)); };
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that no SQLite file starts with, the same on every run.
std::string Garbage(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 17 + 7) % 251);
    return bytes;
}

// Runs SQL on a file through a connection of its own, as another program would.
void RawSql(const fs::path& path, const std::vector<std::string>& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const std::string& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Ends the process by SIGKILL, as when the system kills the game: no destructor and no exit
// handler runs.
[[noreturn]] void DieAbruptly() {
    raise(SIGKILL);
    _exit(1);
}

// Runs body in a child process; the body must end by calling DieAbruptly() and must not use the
// test framework.
void RunInChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        body();
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return dir_.path() / "progress.db"; }

    // Names of the files that were moved aside, without their log companions.
    std::vector<std::string> AsideNames() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("progress.db.damaged-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                names.push_back(name);
            }
        }
        return names;
    }

    testing_support::TempDir dir_;
};

TEST_F(KeyValueStoreTest, EntryKeepsTheTypeLastWrittenAndOtherReadsFail) {
    const std::function<void(KeyValueStore&)> writes[] = {
        [](KeyValueStore& s) { s.SetInt("entry", 7); },
        [](KeyValueStore& s) { s.SetLong("entry", 7); },
        [](KeyValueStore& s) { s.SetDouble("entry", 7.0); },
        [](KeyValueStore& s) { s.SetString("entry", "7"); },
    };
    for (int written = 0; written < 4; ++written) {
        SCOPED_TRACE(StoreTypeName(static_cast<StoreType>(written)));
        {
            KeyValueStore store(File());
            // Every other type first, so the entry's type really changes on the last write.
            for (int other = 0; other < 4; ++other) writes[other](store);
            writes[written](store);
        }
        const KeyValueStore store(File());
        const StoreType stored = static_cast<StoreType>(written);
        const StoreRead<std::int32_t> asInt = store.TryGetInt("entry");
        const StoreRead<std::int64_t> asLong = store.TryGetLong("entry");
        const StoreRead<double> asDouble = store.TryGetDouble("entry");
        const StoreRead<std::string> asString = store.TryGetString("entry");
        EXPECT_EQ(asInt.ok(), stored == StoreType::Int);
        EXPECT_EQ(asLong.ok(), stored == StoreType::Long);
        EXPECT_EQ(asDouble.ok(), stored == StoreType::Double);
        EXPECT_EQ(asString.ok(), stored == StoreType::String);
        EXPECT_EQ(asInt.wrongType(), !asInt.ok());
        EXPECT_EQ(asLong.wrongType(), !asLong.ok());
        EXPECT_EQ(asDouble.wrongType(), !asDouble.ok());
        EXPECT_EQ(asString.wrongType(), !asString.ok());
        EXPECT_EQ(asInt.storedType(), stored);
        EXPECT_EQ(asString.storedType(), stored);
        // A Get of the wrong type gives the caller's default, never a converted value.
        EXPECT_EQ(store.GetInt("entry", -1), stored == StoreType::Int ? 7 : -1);
        EXPECT_EQ(store.GetDouble("entry", -1.0), stored == StoreType::Double ? 7.0 : -1.0);
        EXPECT_EQ(store.GetString("entry", "none"), stored == StoreType::String ? "7" : "none");
    }
}

// Reads find the entry of a key they used before by where its text lies; a text rewritten in place
// and an entry that left the map in between must still give each key its own answer.
TEST_F(KeyValueStoreTest, AKeyTextReusedInPlaceOrADeletedEntryGivesEachKeyItsOwnValue) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "file" : "memory only");
        std::optional<KeyValueStore> opened;
        if (persistent) {
            opened.emplace(File());
        } else {
            opened.emplace();
        }
        KeyValueStore& store = *opened;
        store.SetInt("Alpha", 1);
        store.SetInt("Bravo", 2);
        std::string key = "Alpha";
        EXPECT_EQ(store.GetInt(key), 1);
        key.replace(0, 5, "Bravo");  // same buffer, same length, another key
        EXPECT_EQ(store.GetInt(key), 2);
        store.SetInt(key, 20);
        key.replace(0, 5, "Alpha");
        EXPECT_EQ(store.GetInt(key), 1);
        key.replace(0, 5, "Carol");
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key, -1), -1);
        EXPECT_EQ(store.GetInt("Bravo"), 20);
        EXPECT_FALSE(store.HasKey(std::string_view()));

        // The deleted entry leaves the map at once (memory only) or with the Save that hands its
        // deletion over; the same text then reads nothing and can make a new entry.
        const char* const alpha = "Alpha";
        EXPECT_EQ(store.GetInt(alpha), 1);
        store.DeleteKey(alpha);
        store.Save();
        EXPECT_FALSE(store.HasKey(alpha));
        EXPECT_EQ(store.GetInt(alpha, -1), -1);
        store.SetDouble(alpha, 3.5);
        EXPECT_EQ(store.GetDouble(alpha), 3.5);
        EXPECT_TRUE(store.TryGetInt(alpha).wrongType());
        opened.reset();
        if (persistent) {
            const KeyValueStore reopened(File());
            EXPECT_EQ(reopened.GetDouble("Alpha"), 3.5);
            EXPECT_EQ(reopened.GetInt("Bravo"), 20);
        }
    }
}

TEST_F(KeyValueStoreTest, IronWrittenAsIntIsAFailedDoubleReadUntilRewritten) {
    KeyValueStore store(File());
    store.SetInt(StoreKey::Iron, 12);

    const StoreRead<double> iron = store.TryGetDouble(StoreKey::Iron);
    EXPECT_TRUE(iron.wrongType());
    EXPECT_FALSE(iron.absent());
    EXPECT_EQ(iron.storedType(), StoreType::Int);
    EXPECT_EQ(store.TryGetInt(StoreKey::Iron).value(), 12);
    EXPECT_TRUE(store.TryGetDouble(StoreKey::Gold).absent());
    EXPECT_TRUE(store.HasKey(StoreKey::Iron));

    store.SetDouble(StoreKey::Iron, 12.0);
    ASSERT_TRUE(store.TryGetDouble(StoreKey::Iron).ok());
    EXPECT_EQ(store.TryGetDouble(StoreKey::Iron).value(), 12.0);
    EXPECT_TRUE(store.TryGetInt(StoreKey::Iron).wrongType());
}

TEST_F(KeyValueStoreTest, SavedValuesComeBackExactlyAfterReopening) {
    const double nanWithPayload = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'0000'1234});
    const std::string longText(100'000, 'z');
    const std::string withNul("a\0b", 3);
    {
        KeyValueStore store(File());
        store.SetInt("int.min", std::numeric_limits<std::int32_t>::min());
        store.SetInt("int.max", std::numeric_limits<std::int32_t>::max());
        store.SetLong("long.min", std::numeric_limits<std::int64_t>::min());
        store.SetLong("long.max", std::numeric_limits<std::int64_t>::max());
        store.SetDouble("double.max", std::numeric_limits<double>::max());
        store.SetDouble("double.lowest", std::numeric_limits<double>::lowest());
        store.SetDouble("double.denorm", std::numeric_limits<double>::denorm_min());
        store.SetDouble("double.-0", -0.0);
        store.SetDouble("double.inf", std::numeric_limits<double>::infinity());
        store.SetDouble("double.nan", nanWithPayload);
        store.SetDouble("double.tenth", 0.1);
        store.SetString("text.korean", "저장 데이터 한글 닉네임");
        store.SetString("text.emoji", "🧟‍♂️🔫");
        store.SetString("text.empty", "");
        store.SetString("text.nul", withNul);
        store.SetString("text.long", longText);
        store.SetString("text.sql", "'); DROP TABLE entries; --");
        store.SetInt("Gold", 1);
        store.SetInt("gold", 2);
        store.SetInt("골드", 3);
        store.SetInt("", 4);
        ASSERT_TRUE(store.Save());
    }
    const KeyValueStore store(File());
    EXPECT_FALSE(store.recoveryNotice().has_value());
    EXPECT_EQ(store.GetInt("int.min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetInt("int.max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetLong("long.min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store.GetLong("long.max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Bits(store.GetDouble("double.max")), Bits(std::numeric_limits<double>::max()));
    EXPECT_EQ(Bits(store.GetDouble("double.lowest")), Bits(std::numeric_limits<double>::lowest()));
    EXPECT_EQ(Bits(store.GetDouble("double.denorm")), Bits(std::numeric_limits<double>::denorm_min()));
    EXPECT_EQ(Bits(store.GetDouble("double.-0")), Bits(-0.0));
    EXPECT_EQ(Bits(store.GetDouble("double.inf")), Bits(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(Bits(store.GetDouble("double.nan")), Bits(nanWithPayload));
    EXPECT_EQ(Bits(store.GetDouble("double.tenth")), Bits(0.1));
    EXPECT_EQ(store.GetString("text.korean"), "저장 데이터 한글 닉네임");
    EXPECT_EQ(store.GetString("text.emoji"), "🧟‍♂️🔫");
    EXPECT_TRUE(store.TryGetString("text.empty").ok());
    EXPECT_EQ(store.GetString("text.empty", "fallback"), "");
    EXPECT_EQ(store.GetString("text.nul"), withNul);
    EXPECT_EQ(store.GetString("text.long"), longText);
    EXPECT_EQ(store.GetString("text.sql"), "'); DROP TABLE entries; --");
    EXPECT_EQ(store.GetInt("Gold"), 1);
    EXPECT_EQ(store.GetInt("gold"), 2);
    EXPECT_EQ(store.GetInt("골드"), 3);
    EXPECT_EQ(store.GetInt(""), 4);
    EXPECT_FALSE(store.HasKey("GOLD"));
}

TEST_F(KeyValueStoreTest, AbruptEndKeepsWhatWasSavedAndLosesOnlyLaterWrites) {
    {
        KeyValueStore store(File());
        store.SetDouble(StoreKey::Gold, 500.0);
        store.SetInt(StoreKey::Level, 3);
        store.SetString(StoreKey::Nickname, "생존자");
    }
    RunInChild([this] {
        KeyValueStore store(File());
        store.DeleteKey(StoreKey::Nickname);
        store.SetInt(StoreKey::Level, 4);
        store.Save();
        store.Flush();
        store.SetInt(StoreKey::Level, 5);
        store.SetDouble(StoreKey::Gold, 900.0);
        store.SetInt(StoreKey::BossCount, 1);
        DieAbruptly();
    });
    const KeyValueStore store(File());
    EXPECT_FALSE(store.HasKey(StoreKey::Nickname));
    EXPECT_EQ(store.GetInt(StoreKey::Level), 4);
    EXPECT_EQ(store.GetDouble(StoreKey::Gold), 500.0);
    EXPECT_FALSE(store.HasKey(StoreKey::BossCount));
}

TEST_F(KeyValueStoreTest, DestructorSavesEveryPendingWrite) {
    {
        KeyValueStore store(File());
        store.SetInt(StoreKey::Stage, 2);
        store.SetString(StoreKey::SaveTime, "2024-05-01 10:00:00");
    }
    {
        // Saves still queued behind the writer's commits when the store closes, then writes with
        // no Save at all: closing waits for every one of them.
        KeyValueStore store(File());
        for (int stage = 10; stage < 40; ++stage) {
            store.SetInt(StoreKey::Stage, stage);
            store.SetString(StoreKey::Nickname, std::string(static_cast<std::size_t>(stage) * 100, 'n'));
            store.Save();
        }
        store.DeleteKey(StoreKey::SaveTime);
        store.SetInt(StoreKey::Stage, 3);
    }
    const KeyValueStore store(File());
    EXPECT_EQ(store.GetInt(StoreKey::Stage), 3);
    EXPECT_EQ(store.GetString(StoreKey::Nickname).size(), 3'900u);
    EXPECT_FALSE(store.HasKey(StoreKey::SaveTime));
}

// A frame's Saves reach the writer together at the frame's end, with every change the frame
// made, even after its last Save; a frame that does not save hands nothing over, and a frame cut
// short by a kill loses its Save whole, as a Save the writer had not committed yet would be.
TEST_F(KeyValueStoreTest, GatheredSavesReachTheFileAtTheEndOfTheirFrame) {
    RunInChild([this] {
        KeyValueStore store(File());
        store.BeginGathering();
        store.SetInt(StoreKey::Level, 4);
        store.Save();
        store.SetDouble(StoreKey::Gold, 900.0);
        store.Save();
        store.SetInt(StoreKey::ZombieCount, 7);
        store.EndGathering();
        store.Flush();

        store.BeginGathering();
        store.SetInt(StoreKey::BossCount, 1);
        store.EndGathering();
        store.Flush();

        store.BeginGathering();
        store.SetInt(StoreKey::Level, 5);
        store.Save();
        DieAbruptly();
    });
    const KeyValueStore store(File());
    EXPECT_EQ(store.GetInt(StoreKey::Level), 4);
    EXPECT_EQ(store.GetDouble(StoreKey::Gold), 900.0);
    EXPECT_EQ(store.GetInt(StoreKey::ZombieCount), 7);
    EXPECT_FALSE(store.HasKey(StoreKey::BossCount));
}

// Whoever waits for the file in the middle of a frame gets the frame's Save so far.
TEST_F(KeyValueStoreTest, FlushInsideAFrameHandsItsSaveOverFirst) {
    KeyValueStore store(File());
    store.BeginGathering();
    store.SetInt(StoreKey::Stage, 2);
    store.Save();
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(KeyValueStore(File()).GetInt(StoreKey::Stage), 2);
    store.SetInt(StoreKey::Stage, 3);
    store.EndGathering();
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(KeyValueStore(File()).GetInt(StoreKey::Stage), 2);
}

// Saves made much faster than the writer commits them: it merges those that queued up, and the
// file must end as the last Save left the store, deletions, re-creations and type changes of one
// key across Saves included.
TEST_F(KeyValueStoreTest, SavesQueuedBehindACommitReachTheFileInTheOrderMade) {
    const auto play = [](KeyValueStore& store, int save) {
        store.SetInt(StoreKey::Level, save);
        switch (save % 4) {
            case 0: store.DeleteKey("flip"); break;
            case 1: store.SetString("flip", std::string(100 + save, 'f')); break;
            case 2: store.SetInt("flip", save); break;
            case 3:
                store.DeleteKey("flip");
                store.SetDouble("flip", save + 0.5);
                break;
        }
        if (save % 3 == 0) store.SetInt("every3", save);
        store.Save();
    };
    KeyValueStore store(File());
    for (int save = 1; save <= 200; ++save) play(store, save);
    ASSERT_TRUE(store.Flush());
    {
        const KeyValueStore file(File());
        EXPECT_EQ(file.GetInt(StoreKey::Level), 200);
        EXPECT_FALSE(file.HasKey("flip"));
        EXPECT_EQ(file.GetInt("every3"), 198);
    }
    for (int save = 201; save <= 203; ++save) play(store, save);
    ASSERT_TRUE(store.Flush());
    const KeyValueStore file(File());
    EXPECT_EQ(file.GetInt(StoreKey::Level), 203);
    EXPECT_EQ(file.GetDouble("flip"), 203.5);
    EXPECT_EQ(file.GetInt("every3"), 201);
}

// The int a key holds in the file as another program reads it now, or -1 when it holds none.
std::int64_t IntInFile(const fs::path& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::int64_t value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Whether the file shows the value within a long bound; nothing here measures how fast.
bool ReachesTheFile(const fs::path& path, const std::string& key, std::int64_t value) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (IntInFile(path, key) == value) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Every Save reaches the file without anyone waiting for it: those the writer finds while it
// looks for work by itself after a commit, those that come as it stops looking, and those
// that must wake it once it sleeps. A wake-up lost between the writer's last look and its
// sleep would leave a Save in memory until the next one.
TEST_F(KeyValueStoreTest, EverySaveReachesTheFileWhetherTheWriterWatchesOrSleeps) {
    StoreWriter::Watch watch;
    watch.seconds = std::chrono::milliseconds(5);
    KeyValueStore store(File(), {}, watch);
    // Gaps from well inside the watch, across its end, to well after it.
    const int gapsUs[] = {0, 300, 1'000, 4'000, 4'800, 5'000, 5'200, 6'000, 20'000, 0, 5'100, 50'000, 100};
    int save = 0;
    for (const int gapUs : gapsUs) {
        std::this_thread::sleep_for(std::chrono::microseconds(gapUs));
        store.SetInt(StoreKey::Level, ++save);
        store.Save();
        ASSERT_TRUE(ReachesTheFile(File(), StoreKey::Level, save)) << "save " << save << " after " << gapUs << " us";
    }
}

// Whoever waits for the writer (a Flush, the close) does not wait out the look it is in: with
// looks an hour long this would hang instead of finishing.
TEST_F(KeyValueStoreTest, AFlushAndTheCloseCutTheWritersLookShort) {
    StoreWriter::Watch watch;
    watch.seconds = std::chrono::hours(1);
    watch.shortestLook = std::chrono::hours(1);
    watch.longestLook = std::chrono::hours(1);
    {
        KeyValueStore store(File(), {}, watch);
        store.SetInt(StoreKey::Level, 1);
        store.Save();
        ASSERT_TRUE(store.Flush());
        store.SetInt(StoreKey::Level, 2);
    }
    KeyValueStore reopened(File());
    EXPECT_EQ(reopened.GetInt(StoreKey::Level, 0), 2);
}

TEST_F(KeyValueStoreTest, FailedSaveKeepsItsChangesForTheNextSave) {
    KeyValueStore store(File());
    store.SetInt(StoreKey::Level, 1);
    store.Save();
    ASSERT_TRUE(store.Flush());

    // Another connection holds the write lock, so this Save cannot commit.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    sqlite3_stmt* begin = nullptr;
    sqlite3_prepare_v2(other, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    ASSERT_EQ(sqlite3_step(begin), SQLITE_DONE);
    sqlite3_finalize(begin);

    store.SetInt(StoreKey::Level, 2);
    store.DeleteKey(StoreKey::Level);
    store.SetInt(StoreKey::StatPoint, 5);
    {
        engine::LogCapture log;
        EXPECT_TRUE(store.Save());  // handed to the writer, which finds the file locked
        EXPECT_FALSE(store.Flush());
        EXPECT_TRUE(log.Contains(LogLevel::Error, File().string()));
        // Until a commit succeeds, a Save says the changes are still waiting.
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Flush());
    }
    sqlite3_close(other);  // ends the other transaction

    // A Save with nothing new still has the writer try the waiting changes again.
    store.Save();
    EXPECT_TRUE(store.Flush());
    // Read while the first store is still open, so its destructor cannot have saved anything.
    const KeyValueStore reopened(File());
    EXPECT_FALSE(reopened.HasKey(StoreKey::Level));
    EXPECT_EQ(reopened.GetInt(StoreKey::StatPoint), 5);
}

struct DamageCase {
    const char* name;
    // Leaves a damaged store file at the path.
    std::function<void(const fs::path&)> damage;
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class DamagedStoreTest : public KeyValueStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideUntouchedAndAFreshStoreWorks) {
    GetParam().damage(File());
    const std::string damagedBytes = ReadBytes(File());
    const fs::path log = fs::path(File().string() + "-wal");
    const bool hadLog = fs::exists(log);
    const std::string logBytes = hadLog ? ReadBytes(log) : "";

    engine::LogCapture capture;
    std::string asideName;
    {
        KeyValueStore store(File(), FixedClock());
        ASSERT_TRUE(store.persistent());
        ASSERT_TRUE(store.recoveryNotice().has_value());
        const std::vector<std::string> aside = AsideNames();
        ASSERT_EQ(aside.size(), 1u);
        asideName = aside.front();
        EXPECT_EQ(*store.recoveryNotice(), kDamagedNotice + asideName);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, File().string()));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, (dir_.path() / asideName).string()));
        EXPECT_FALSE(store.HasKey(StoreKey::Gold));
        store.SetDouble(StoreKey::Gold, 42.0);
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(ReadBytes(dir_.path() / asideName), damagedBytes);
    if (hadLog) {
        EXPECT_EQ(ReadBytes(dir_.path() / (asideName + "-wal")), logBytes);
    }

    const KeyValueStore reopened(File());
    EXPECT_FALSE(reopened.recoveryNotice().has_value());
    EXPECT_EQ(reopened.GetDouble(StoreKey::Gold), 42.0);
}

// A store file large enough to span many pages.
void WriteFullStore(const fs::path& path) {
    KeyValueStore store(path);
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"GarbageWithAStaleLog",
                   [](const fs::path& path) {
                       WriteBytes(path, Garbage(8192, 1));
                       WriteBytes(path.string() + "-wal", Garbage(4096, 2));
                   }},
        DamageCase{"TruncatedToHalf",
                   [](const fs::path& path) {
                       WriteFullStore(path);
                       fs::resize_file(path, fs::file_size(path) / 2);
                   }},
        DamageCase{"GarbageOverTheFirstPage",
                   [](const fs::path& path) {
                       WriteFullStore(path);
                       std::string bytes = ReadBytes(path);
                       bytes.replace(0, 4096, Garbage(4096, 3));
                       WriteBytes(path, bytes);
                   }},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& path) {
                       RawSql(path, {"CREATE TABLE scores (name TEXT, points INTEGER)",
                                     "INSERT INTO scores VALUES ('a', 1)"});
                   }},
        DamageCase{"EntryOfTheWrongShape",
                   [](const fs::path& path) {
                       { KeyValueStore store(path); store.SetInt(StoreKey::Level, 1); }
                       RawSql(path, {"INSERT INTO entries VALUES ('Gold', 0, 'a lot')"});
                   }},
        DamageCase{"IntEntryOutOfRange",
                   [](const fs::path& path) {
                       { KeyValueStore store(path); store.SetInt(StoreKey::Level, 1); }
                       RawSql(path, {"UPDATE entries SET value = 4294967296 WHERE key = 'Level'"});
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST_F(KeyValueStoreTest, SecondDamageInTheSameSecondGetsItsOwnName) {
    WriteBytes(File(), Garbage(4096, 4));
    std::string firstNotice;
    { firstNotice = KeyValueStore(File(), FixedClock()).recoveryNotice().value_or(""); }
    WriteBytes(File(), Garbage(4096, 5));
    const std::string secondNotice = KeyValueStore(File(), FixedClock()).recoveryNotice().value_or("");

    ASSERT_EQ(firstNotice.rfind(kDamagedNotice, 0), 0u);
    const std::string first = firstNotice.substr(kDamagedNotice.size());
    EXPECT_EQ(secondNotice, kDamagedNotice + first + "-1");
    EXPECT_EQ(ReadBytes(dir_.path() / first), Garbage(4096, 4));
    EXPECT_EQ(ReadBytes(dir_.path() / (first + "-1")), Garbage(4096, 5));
}

TEST_F(KeyValueStoreTest, UnusableFolderGivesAMemoryOnlyStore) {
    WriteBytes(dir_.path() / "blocker", "a file where the data folder should be");
    const fs::path file = dir_.path() / "blocker" / "progress.db";
    engine::LogCapture capture;
    KeyValueStore store(file);

    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.recoveryNotice().value_or(""), kMemoryOnlyNotice);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, file.string()));
    store.SetInt(StoreKey::Level, 9);
    EXPECT_EQ(store.GetInt(StoreKey::Level), 9);
    EXPECT_FALSE(store.Save());
}

TEST_F(KeyValueStoreTest, FileLockedByAnotherProgramIsLeftInPlace) {
    { KeyValueStore(File()).SetInt(StoreKey::Level, 7); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    for (const char* sql : {"PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(other, sql, -1, &statement, nullptr);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    {
        engine::LogCapture capture;
        const KeyValueStore store(File());
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.recoveryNotice().value_or(""), kMemoryOnlyNotice);
        EXPECT_TRUE(AsideNames().empty());
    }
    sqlite3_close(other);
    const KeyValueStore store(File());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.GetInt(StoreKey::Level), 7);
}

// A clock the test moves by hand, for the interval between attempts to write a file again. The
// store's writer thread reads it.
struct HandClock {
    std::atomic<std::int64_t> seconds{1'700'000'000};
    void Advance(std::chrono::seconds by) { seconds += by.count(); }
    StoreFile::Clock clock() {
        return [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds.load())); };
    }
};
// seconds after a failed write before the store opens its file again
constexpr std::chrono::seconds kReopenWait{10};

// Caps every SQLite connection opened while set at this many pages, as a full disk would: SQLite's
// own page limit answers a write that needs a new page with SQLITE_FULL.
int g_pageCap = 0;
int CapPages(sqlite3* db, char**, const void*) {
    if (g_pageCap > 0) {
        const std::string sql = "PRAGMA max_page_count = " + std::to_string(g_pageCap);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

// Runs body in a child process and gives its exit status; the body answers whether all its checks
// held, and must not use the test framework.
int ExitStatusOfChild(const std::function<bool()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(KeyValueStoreTest, FullDiskDuringPlayKeepsTheProgressTellsOnceAndSavesWhenItCan) {
    {
        KeyValueStore store(File());
        store.SetInt(StoreKey::Level, 7);
        store.SetInt(StoreKey::StatPoint, 1);
    }
    HandClock time;
    std::vector<std::string> notices;
    std::vector<std::thread::id> noticeThreads;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CapPages));
    g_pageCap = 3;
    {
        KeyValueStore store(File(), time.clock());
        store.SetNoticeHandler([&](const std::string& text) {
            notices.push_back(text);
            noticeThreads.push_back(std::this_thread::get_id());
        });
        g_pageCap = 0;
        EXPECT_FALSE(store.recoveryNotice().has_value());
        store.SetString(StoreKey::Nickname, std::string(40'000, 'n'));
        store.SetInt(StoreKey::StatPoint, 5);
        store.Save();
        EXPECT_FALSE(store.Flush());
        // The writer leaves the notice for the game thread, which takes it at its next turn.
        EXPECT_TRUE(notices.empty());
        store.DeliverNotices();
        EXPECT_EQ(notices, std::vector<std::string>{StoreFile::kCannotWriteNotice});
        EXPECT_EQ(noticeThreads, std::vector<std::thread::id>{std::this_thread::get_id()});

        // Later Saves while the disk is full: newer values and a deletion over the waiting ones.
        store.SetInt(StoreKey::Level, 8);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Flush());
        store.SetInt(StoreKey::Level, 9);
        store.DeleteKey(StoreKey::StatPoint);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Flush());
        store.DeliverNotices();
        EXPECT_EQ(store.GetInt(StoreKey::Level), 9);
        EXPECT_EQ(notices.size(), 1u);
        EXPECT_TRUE(AsideNames().empty());

        // The file is opened again only once the wait has passed, and then takes everything.
        time.Advance(kReopenWait - std::chrono::seconds(1));
        store.Save();
        EXPECT_FALSE(store.Flush());
        time.Advance(std::chrono::seconds(1));
        store.Save();
        EXPECT_TRUE(store.Flush());
        EXPECT_TRUE(store.Save());
        store.DeliverNotices();
        EXPECT_EQ(notices.size(), 1u);
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&CapPages));
    EXPECT_EQ(testing_support::StoreIntegrity(File()), "ok");
    const KeyValueStore reopened(File());
    EXPECT_EQ(reopened.GetInt(StoreKey::Level), 9);
    EXPECT_FALSE(reopened.HasKey(StoreKey::StatPoint));
    EXPECT_EQ(reopened.GetString(StoreKey::Nickname).size(), 40'000u);
}

TEST_F(KeyValueStoreTest, IoErrorAtOpeningKeepsTheFileAndItsProgress) {
    { KeyValueStore(File()).SetInt(StoreKey::Level, 7); }
    const std::string savedBytes = ReadBytes(File());
    // In the child no file may grow at all, so SQLite's writes fail with an I/O error.
    const int status = ExitStatusOfChild([this] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);

        HandClock time;
        KeyValueStore store(File(), time.clock());
        bool held = store.persistent() && store.GetInt(StoreKey::Level) == 7 &&
                    store.recoveryNotice().value_or("") == StoreFile::kCannotWriteNotice;
        store.SetInt(StoreKey::Level, 8);
        store.Save();
        held = held && !store.Flush();

        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        time.Advance(kReopenWait);
        store.Save();
        return held && store.Flush();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(AsideNames().empty());
    EXPECT_NE(ReadBytes(File()), savedBytes);
    const KeyValueStore reopened(File());
    EXPECT_EQ(reopened.GetInt(StoreKey::Level), 8);
}

TEST_F(KeyValueStoreTest, ReadOnlyFolderAndFileKeepTheProgressToPlayOn) {
    { KeyValueStore(File()).SetInt(StoreKey::Level, 7); }
    const std::string savedBytes = ReadBytes(File());
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int status = ExitStatusOfChild([this] {
        // The super-user writes through any permission: play as an ordinary user.
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return false;
        std::vector<std::string> notices;
        KeyValueStore store(File());
        store.SetNoticeHandler([&](const std::string& text) { notices.push_back(text); });
        bool held = store.persistent() && store.GetInt(StoreKey::Level) == 7 &&
                    store.recoveryNotice().value_or("") == StoreFile::kCannotWriteNotice;
        store.SetInt(StoreKey::Level, 8);
        // Told at opening already: a failed commit does not tell again.
        store.Save();
        held = held && !store.Flush();
        store.DeliverNotices();
        return held && store.GetInt(StoreKey::Level) == 8 && notices.empty();
    });
    fs::permissions(dir_.path(), fs::perms::owner_all);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(AsideNames().empty());
    EXPECT_EQ(ReadBytes(File()), savedBytes);
    EXPECT_EQ(KeyValueStore(File()).GetInt(StoreKey::Level), 7);
}

// The crash test runs several rounds. In each, a child process opens the store (the first round
// also makes the first Save and waits for it), then makes later Saves as fast as it can, so its
// writer thread always has a commit in flight and Saves queued behind it, and waits for the
// writer now and then. It is killed by SIGKILL after a fixed delay that differs per round, so the
// kill falls at different moments of the writer's work. Every later Save rewrites the same keys
// with values of its own, so a torn commit, or one that mixed two Saves' values, would show as a
// mix. After each kill the file must be sound, hold the first Save, hold at least the last Save
// the child saw flushed, and hold one Save whole.
constexpr int kKillRounds = 5;
// later Saves the child hands over in a round before the kill comes
constexpr int kSavesPerRound = 30;
// the child waits for its writer after every this many later Saves
constexpr int kSavesPerFlush = 7;
// microseconds from the last counted Save to the kill, one per round
constexpr int kKillDelaysUs[kKillRounds] = {0, 100, 300, 1000, 3000};
constexpr int kKeysPerLaterSave = 25;
// milliseconds to wait for a report of the child before calling it hung
constexpr int kHangGuardMs = 20'000;

std::string LaterKey(int k) { return "later." + std::to_string(k); }
// Large enough that the log fills and is checkpointed into the main file during a round.
std::string LaterText(int save, int k) { return std::string(12'000, static_cast<char>('a' + (save + k) % 26)); }
std::int64_t LaterNumber(int save, int k) { return std::int64_t{save} * 1000 + k; }

void WriteFirstSave(KeyValueStore& store) {
    store.SetDouble(StoreKey::Gold, 1.5e300);
    store.SetDouble(StoreKey::Exp, -0.0);
    store.SetInt(StoreKey::Level, std::numeric_limits<std::int32_t>::max());
    store.SetLong("cloud.long", std::numeric_limits<std::int64_t>::min());
    store.SetString(StoreKey::Nickname, "좀비사냥꾼");
    for (int i = 0; i < 50; ++i) store.SetInt("first." + std::to_string(i), i * i);
}

void ExpectFirstSave(const KeyValueStore& store) {
    EXPECT_EQ(store.GetDouble(StoreKey::Gold), 1.5e300);
    EXPECT_EQ(Bits(store.GetDouble(StoreKey::Exp, 1.0)), Bits(-0.0));
    EXPECT_EQ(store.GetInt(StoreKey::Level), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetLong("cloud.long"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store.GetString(StoreKey::Nickname), "좀비사냥꾼");
    for (int i = 0; i < 50; ++i) EXPECT_EQ(store.GetInt("first." + std::to_string(i), -1), i * i) << i;
}

// What the child reports on the pipe: a tag and a Save's number.
struct Report {
    char tag;  // 'F' store open (and the first Save flushed), 'S' a Save handed over, 'D' flushed up to `save`, 'E' a failure
    std::int32_t save;
};

// The child's side of a round.
[[noreturn]] void RunSavingChild(const fs::path& file, bool firstRound, int reportFd) {
    const auto report = [reportFd](char tag, std::int32_t save) {
        const Report r{tag, save};
        if (write(reportFd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(2);
    };
    KeyValueStore store(file);
    if (firstRound) {
        WriteFirstSave(store);
        store.Save();
        if (!store.Flush()) report('E', 0);
    }
    report('F', 0);
    for (int save = store.GetInt("later.count") + 1;; ++save) {
        for (int k = 0; k < kKeysPerLaterSave; ++k) {
            if (k % 2 == 0) store.SetString(LaterKey(k), LaterText(save, k));
            else store.SetLong(LaterKey(k), LaterNumber(save, k));
        }
        store.SetInt("later.count", save);
        store.Save();
        report('S', save);
        if (save % kSavesPerFlush == 0) report(store.Flush() ? 'D' : 'E', save);
    }
}

// Runs one round; gives what went wrong on the child's side ("" when nothing) and the number of
// the last Save the child saw flushed.
std::pair<std::string, int> KillChildWhileItSaves(const fs::path& file, bool firstRound, int delayUs) {
    int fds[2];
    if (pipe(fds) != 0) return {"no pipe", 0};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == -1) return {"no fork", 0};
    if (pid == 0) {
        close(fds[0]);
        RunSavingChild(file, firstRound, fds[1]);
    }
    close(fds[1]);

    std::string failure;
    bool opened = false;
    int saves = 0;
    int flushed = 0;
    while (saves < kSavesPerRound && failure.empty()) {
        pollfd waitFor{fds[0], POLLIN, 0};
        Report r{};
        if (poll(&waitFor, 1, kHangGuardMs) != 1 || read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) {
            failure = "child went silent";
        } else if (r.tag == 'E') {
            failure = "a commit failed in the child";
        } else if (r.tag == 'F') {
            opened = true;
        } else if (r.tag == 'S') {
            ++saves;
        } else if (r.tag == 'D') {
            flushed = r.save;
        }
    }
    if (failure.empty() && !opened) failure = "child never reported its first step";
    if (delayUs > 0) usleep(static_cast<useconds_t>(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    if (failure.empty() && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) failure = "child ended by itself";
    return {failure, flushed};
}

TEST_F(KeyValueStoreTest, KillWhileTheWriterCommitsKeepsTheFirstSaveAndWholeLaterSaves) {
    int expectedAtLeast = 0;
    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto [failure, flushed] = KillChildWhileItSaves(File(), round == 0, kKillDelaysUs[round]);
        ASSERT_EQ(failure, "");
        // Every Save the child saw flushed is in the file; later ones may be lost, whole.
        expectedAtLeast = std::max(expectedAtLeast, flushed);

        ASSERT_EQ(testing_support::StoreIntegrity(File()), "ok");
        const KeyValueStore store(File());
        ASSERT_FALSE(store.recoveryNotice().has_value());
        ExpectFirstSave(store);

        // Every key holds the value of the last committed Save: nothing of any later one.
        const int lastSave = store.GetInt("later.count");
        EXPECT_GE(lastSave, expectedAtLeast);
        for (int k = 0; k < kKeysPerLaterSave; ++k) {
            if (k % 2 == 0) EXPECT_EQ(store.GetString(LaterKey(k)), LaterText(lastSave, k)) << k;
            else EXPECT_EQ(store.GetLong(LaterKey(k)), LaterNumber(lastSave, k)) << k;
        }
        expectedAtLeast = lastSave;
    }
}

}  // namespace
