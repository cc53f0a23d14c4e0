#pragma once
// A backend service on a fresh database of either storage (a SQLite file in a temporary folder,
// or a schema of its own on the tests' PostgreSQL server), with the cheapest password hash, a
// clock the test moves by hand, two boards (a 64-bit and a 32-bit one) and a scripted "GPGS"
// verifier. Helpers sign players up and give them nicknames. Suites built on it run once per
// storage.

#include "backend/BackendService.h"
#include "backend/PostgresDatabase.h"
#include "support/PostgresCluster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace backend_testing {

// The level board and the area board, ranking "Exp" and "BestStage".
inline const std::string kLevelBoard = "0b6f1c2a-1111-4a2b-9c3d-000000000001";
inline const std::string kAreaBoard = "0b6f1c2a-1111-4a2b-9c3d-000000000002";
constexpr int64_t kStartTime = 1714564800000;  // 2024-05-01T12:00:00.000Z

// Accepts the tokens listed in `subjects`, each standing for its subject.
class ScriptedVerifier : public backend::PlatformTokenVerifier {
public:
    explicit ScriptedVerifier(std::map<std::string, std::string> subjects) : subjects_(std::move(subjects)) {}
    std::optional<std::string> Verify(std::string_view token) override {
        const auto found = subjects_.find(std::string(token));
        if (found == subjects_.end()) return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, std::string> subjects_;
};

// A service on a fresh file in `dir` with the two boards and the cheapest password hash; the
// clock is the caller's to set.
inline backend::BackendOptions TestOptions(const std::filesystem::path& dir) {
    const auto boards = dir / "boards.json";
    // The level board ranks 64-bit experience totals; the area board keeps the older form and
    // with it the 32-bit range.
    std::ofstream(boards) << R"({"boards": {")" << kLevelBoard
                          << R"(": {"column": "Exp", "min": 0, "max": 9223372036854775807}, ")" << kAreaBoard
                          << R"(": "BestStage"}})";
    backend::BackendOptions options;
    options.databaseFile = dir / "backend.sqlite";
    options.boardsFile = boards;
    options.passwordLimits = backend::PasswordLimits::Minimum();
    return options;
}

enum class Storage { Sqlite, Postgres };

inline void PrintTo(Storage storage, std::ostream* out) {
    *out << (storage == Storage::Sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string StorageName(const ::testing::TestParamInfo<Storage>& info) {
    return info.param == Storage::Sqlite ? "Sqlite" : "Postgres";
}

inline auto EveryStorage() { return ::testing::Values(Storage::Sqlite, Storage::Postgres); }

// A fresh database of one storage for one test: the options of services on it, as many as the
// test opens. The PostgreSQL schema is dropped when the test ends.
class TestStorage {
public:
    explicit TestStorage(Storage storage) : storage_(storage) {
        if (storage_ == Storage::Postgres) schema_ = testing_support::PostgresCluster::Shared().CreateSchema();
    }
    ~TestStorage() {
        if (!schema_.empty()) testing_support::PostgresCluster::Shared().DropSchema(schema_);
    }
    TestStorage(const TestStorage&) = delete;
    TestStorage& operator=(const TestStorage&) = delete;

    backend::BackendOptions Options() const {
        backend::BackendOptions options = TestOptions(dir_.path());
        if (storage_ == Storage::Postgres) {
            backend::PostgresDatabase::Serve(options, testing_support::PostgresCluster::Shared().UrlOf(schema_));
        }
        return options;
    }
    Storage storage() const { return storage_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    const std::string& schema() const { return schema_; }

private:
    Storage storage_;
    testing_support::TempDir dir_;
    std::string schema_;
};

class BackendFixture : public ::testing::TestWithParam<Storage> {
protected:
    BackendFixture() : storage_(GetParam()) {
        backend::BackendOptions options = storage_.Options();
        options.clock = [this] { return now_; };
        service_ = std::make_unique<backend::BackendService>(options);
        service_->AddPlatformVerifier(
            "GPGS", std::make_unique<ScriptedVerifier>(std::map<std::string, std::string>{{"google-token-1", "g-1"}}));
    }

    backend::BackendService& service() { return *service_; }

    // Signs a new password account up and answers its token.
    std::string SignUp(const std::string& id, const std::string& password = "password1") {
        const auto answer = service_->SignUpWithPassword({{"id", id}, {"password", password}});
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body.value("token", "");
    }

    std::string Player(const std::string& nickname) {
        const std::string token = SignUp(nickname + "-login");
        EXPECT_EQ(service_->RegisterNickname(token, {{"nickname", nickname}}).status, 200);
        return token;
    }

    std::string InsertRow(const std::string& token, const nlohmann::json& values) {
        const auto answer = service_->InsertOwnRow(token, {{"table", "character"}, {"values", values}});
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body.value("inDate", "");
    }

    nlohmann::json OwnRows(const std::string& token) {
        const auto answer = service_->ReadOwnRows(token, {{"table", "character"}});
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["rows"];
    }

    int64_t now_ = kStartTime;

    TestStorage storage_;

private:
    std::unique_ptr<backend::BackendService> service_;
};

}  // namespace backend_testing
