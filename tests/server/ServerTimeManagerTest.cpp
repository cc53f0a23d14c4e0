/*
 * Checks how ServerTimeManager turns the service's UTC time into the game's day at UTC+9 and when
 * it asks again. GetServerTimeToday compares the phone's day with the last confirmed day in
 * todayTime and reads the service only when they differ; GetServerTimeNow reads on every call.
 * Both get their answer inside the call, so no frames are run. Tests set the phone's clock, script
 * the service and then look at the result, the number of reads and the offline toast. The last two
 * tests cover the parsing of time texts without a scene.
 */
#include "server/ServerTimeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/NumberFormat.h"
#include "engine/Log.h"
#include "support/FakeGameServerClient.h"
#include "support/GameHarness.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::FakeGameServerClient;
using testing_support::GameHarness;
using Operation = FakeGameServerClient::Operation;

constexpr const char kOffline[] = "네트워크가 연결되어야 가능한 기능입니다";

// Leaving out the time gives midnight, which is how the manager represents a whole day.
LocalDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return LocalDateTime{year, month, day, hour, minute, second};
}

// The service's way of writing an instant: "2026-12-22T06:00:00Z".
std::string Iso(const LocalDateTime& utc) {
    std::string text = NumberFormat::FormatDateTime(utc);
    // Position 10 of "2026-12-22 06:00:00" is the space between date and time.
    text[10] = 'T';
    return text + "Z";
}

ServiceResult TimeAnswer(const LocalDateTime& utc) {
    return ServiceResult::Success(nlohmann::json{{"utcTime", Iso(utc)}}.dump());
}

class ServerTimeManagerTest : public ::testing::Test {
protected:
    engine::LogCapture log;  // keeps the failure lines of the offline cases out of the output
    GameHarness game;
    FakeGameServerClient service;
    WarningManager* warnings = nullptr;
    ServerTimeManager* manager = nullptr;

    // The client is set before the scene starts. The tests choose the clock afterwards, which
    // works because the manager compares days at each call and not at start.
    void SetUp() override {
        engine::GameObject& managers = game.scene().CreateObject("managers");
        warnings = &managers.AddComponent<WarningManager>();
        warnings->toast = &game.scene().CreateObject("toast");
        warnings->label = &game.Label("toastText");
        manager = &managers.AddComponent<ServerTimeManager>();
        manager->client = &service;
        game.Begin();
    }

    // Sets the phone's UTC clock (its local clock follows at UTC+9).
    void PhoneUtc(const LocalDateTime& utc) {
        game.runtime().device().SetFixedTime(engine::Device::UtcTime(NumberFormat::ToSysSeconds(utc)),
                                             std::chrono::hours(9));
    }

    // A service whose clock agrees with the phone's.
    void ServiceFollowsPhone() {
        // The answer is computed at each read, so it follows a clock that the test moves after
        // this setup.
        service.AnswerWith(Operation::ReadServerTime, [this](const FakeGameServerClient::Call&) {
            // Cut to whole seconds, the precision the conversion to a calendar time takes.
            auto now = std::chrono::floor<std::chrono::seconds>(game.runtime().device().UtcNow());
            return TimeAnswer(NumberFormat::FromSysSeconds(now));
        });
    }

    int reads() const { return service.CallCount(Operation::ReadServerTime); }
    std::string toast() const { return warnings->label->text(); }
};

TEST_F(ServerTimeManagerTest, TheGameDayTurnsAtThreeInTheAfternoonUtc) {
    ServiceFollowsPhone();
    // At UTC+9 this is 23:59:59 on the 22nd; one second later it is midnight of the 23rd, which
    // forces the second read.
    PhoneUtc(At(2026, 12, 22, 14, 59, 59));
    EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 12, 22));
    PhoneUtc(At(2026, 12, 22, 15, 0, 0));
    EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 12, 23));
    EXPECT_EQ(reads(), 2);

    // The year turns in the game's zone too.
    PhoneUtc(At(2026, 12, 31, 15, 0, 0));
    EXPECT_EQ(manager->GetServerTimeToday(), At(2027, 1, 1));
}

TEST_F(ServerTimeManagerTest, AskTheServiceOncePerDay) {
    ServiceFollowsPhone();
    // Midnight of the 23rd in the game's zone. Twenty-four steps of 59 minutes add up to 23 h 36
    // min, so the loop ends at 23:36 of the same day.
    PhoneUtc(At(2026, 12, 22, 15, 0, 0));
    for (int hour = 0; hour < 24; ++hour) {
        game.runtime().device().AdvanceFixedTime(std::chrono::minutes(59));
        EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 12, 23));
    }
    EXPECT_EQ(reads(), 1);
    PhoneUtc(At(2026, 12, 23, 15, 0, 0));
    EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 12, 24));
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(toast(), "");
}

TEST_F(ServerTimeManagerTest, APhoneOnAnotherDayAsksEveryTimeAndGetsTheServiceDay) {
    PhoneUtc(At(2026, 12, 22, 3, 0, 0));  // the phone's day is 12-22
    // 20:00 UTC on January 5 is 05:00 on January 6 in the game's zone. That day never equals the
    // phone's December 22, so each call has to read again.
    service.AnswerAlways(Operation::ReadServerTime, TimeAnswer(At(2027, 1, 5, 20, 0, 0)));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->GetServerTimeToday(), At(2027, 1, 6));
    EXPECT_EQ(reads(), 3);
}

TEST_F(ServerTimeManagerTest, OfflineAtTheFirstCallGivesTheZeroDateAndTriesAgainNextTime) {
    PhoneUtc(At(2026, 12, 22, 3, 0, 0));
    service.Answer(Operation::ReadServerTime, ServiceResult::NoConnection("no route"));
    // The single answer scripted above is used first; this one serves the reads after it.
    service.AnswerAlways(Operation::ReadServerTime, TimeAnswer(At(2026, 12, 22, 3, 0, 0)));

    // Nothing has been confirmed yet, so the result is the zero date. Since that differs from the
    // phone's day, the next call reads again without any reset.
    EXPECT_EQ(manager->GetServerTimeToday(), LocalDateTime{});
    EXPECT_EQ(toast(), kOffline);
    EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 12, 22));
    EXPECT_EQ(reads(), 2);
}

// Every way a read can fail keeps the day of the last good read and shows the offline toast.
TEST_F(ServerTimeManagerTest, AFailedReadKeepsTheLastConfirmedDay) {
    struct Case {
        const char* name;
        ServiceResult answer;
    };
    // The bodies fail at different stages: as JSON, by an absent or non-text utcTime, or as a
    // date. The number 1e400 overflows a double, which the JSON library reports as a range error
    // rather than a syntax error, and it must end the same way.
    const Case cases[] = {
        {"no connection", ServiceResult::NoConnection()},
        {"refused", ServiceResult::Failure("500", "internal")},
        {"body is not JSON", ServiceResult::Success("<html>")},
        {"no utcTime", ServiceResult::Success(R"({"time":"2026-12-23T06:00:00Z"})")},
        {"utcTime is a number", ServiceResult::Success(R"({"utcTime":1797940800})")},
        {"a number beyond a double", ServiceResult::Success(R"({"utcTime":1e400})")},
        {"utcTime does not parse", ServiceResult::Success(R"({"utcTime":"yesterday"})")},
        {"utcTime names no real day", ServiceResult::Success(R"({"utcTime":"2026-02-30T06:00:00Z"})")},
    };
    // Each case uses two days, an odd one that is confirmed and the next one whose read fails.
    // Moving on by 2 makes the phone's day differ from the confirmed day, so neither call can skip
    // its read.
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneUtc(At(2026, 3, day, 6, 0, 0));
        service.Answer(Operation::ReadServerTime, TimeAnswer(At(2026, 3, day, 6, 0, 0)));
        ASSERT_EQ(manager->GetServerTimeToday(), At(2026, 3, day));
        warnings->label->SetText("");

        PhoneUtc(At(2026, 3, day + 1, 6, 0, 0));
        service.Answer(Operation::ReadServerTime, c.answer);
        // A capture per case, opened after the good read, so the count of one covers this failure
        // alone.
        engine::LogCapture caseLog;
        EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 3, day));
        EXPECT_EQ(manager->todayTime, At(2026, 3, day));
        EXPECT_EQ(toast(), kOffline);
        EXPECT_EQ(caseLog.Count(engine::LogLevel::Warning), 1);
        day += 2;
    }
}

TEST_F(ServerTimeManagerTest, WithoutAClientTheDayCannotBeRead) {
    manager->client = nullptr;
    EXPECT_EQ(manager->GetServerTimeToday(), LocalDateTime{});
    EXPECT_EQ(toast(), kOffline);
    // Without a client the result is empty, not a zero date, so a caller can tell that no time was
    // read.
    EXPECT_FALSE(manager->GetServerTimeNow().has_value());
}

TEST_F(ServerTimeManagerTest, TheTimeNowIsReadOnEveryCallAndKeepsANewDay) {
    PhoneUtc(At(2026, 12, 22, 15, 30, 0));
    service.Answer(Operation::ReadServerTime, TimeAnswer(At(2026, 12, 22, 15, 30, 5)));
    service.Answer(Operation::ReadServerTime, TimeAnswer(At(2026, 12, 22, 15, 31, 0)));

    // 15:30:05 UTC is 00:30:05 of the next day in the game's zone, so this read also moves
    // todayTime to the 23rd.
    EXPECT_EQ(manager->GetServerTimeNow(), At(2026, 12, 23, 0, 30, 5));
    EXPECT_EQ(manager->todayTime, At(2026, 12, 23));
    EXPECT_EQ(manager->GetServerTimeNow(), At(2026, 12, 23, 0, 31, 0));
    EXPECT_EQ(reads(), 2);
    // The day is now known, so asking for it does not read again.
    EXPECT_EQ(manager->GetServerTimeToday(), At(2026, 12, 23));
    EXPECT_EQ(reads(), 2);
}

TEST_F(ServerTimeManagerTest, TheTimeNowLeavesAConfirmedDayAlone) {
    PhoneUtc(At(2026, 12, 22, 3, 0, 0));
    service.Answer(Operation::ReadServerTime, TimeAnswer(At(2026, 12, 22, 3, 0, 0)));
    ASSERT_EQ(manager->GetServerTimeToday(), At(2026, 12, 22));
    // The phone's day equals the confirmed one: a service clock a day ahead does not move it.
    service.Answer(Operation::ReadServerTime, TimeAnswer(At(2026, 12, 23, 3, 0, 0)));
    // The returned time and todayTime may therefore name different days: noon on the 23rd here,
    // while the confirmed day stays the 22nd.
    EXPECT_EQ(manager->GetServerTimeNow(), At(2026, 12, 23, 12, 0, 0));
    EXPECT_EQ(manager->todayTime, At(2026, 12, 22));
}

TEST_F(ServerTimeManagerTest, AFailedTimeNowIsTheCallersToHandle) {
    service.Answer(Operation::ReadServerTime, ServiceResult::NoConnection());
    EXPECT_FALSE(manager->GetServerTimeNow().has_value());
    // Unlike GetServerTimeToday, a failure here shows no toast; the empty result is the only sign
    // the caller gets.
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(manager->todayTime, LocalDateTime{});
}

TEST(ServerTimeManagerZoneTest, ReadsIsoInstantsIntoTheGameZone) {
    struct Case {
        const char* text;
        LocalDateTime expected;
    };
    // A fraction is cut, not rounded, and a text without a zone counts as UTC. A given offset is
    // taken off before the nine hours are added: 14:59:59-01 is 15:59:59 UTC, so 00:59:59 on the
    // 23rd. The last two cases carry into a leap day and a new year.
    const Case cases[] = {
        {"2026-12-22T06:00:00Z", At(2026, 12, 22, 15, 0, 0)},
        {"2026-12-22T14:59:59Z", At(2026, 12, 22, 23, 59, 59)},
        {"2026-12-22T15:00:00Z", At(2026, 12, 23, 0, 0, 0)},
        {"2026-12-22T06:00:00.999Z", At(2026, 12, 22, 15, 0, 0)},
        {"2026-12-22T06:00:00", At(2026, 12, 22, 15, 0, 0)},
        {"2026-12-22 06:00:00z", At(2026, 12, 22, 15, 0, 0)},
        {"2026-12-22T15:00:00.123+09:00", At(2026, 12, 22, 15, 0, 0)},
        {"2026-12-22T15:00:00+0900", At(2026, 12, 22, 15, 0, 0)},
        {"2026-12-22T14:59:59-01", At(2026, 12, 23, 0, 59, 59)},
        {"2028-02-28T15:00:00Z", At(2028, 2, 29, 0, 0, 0)},
        {"2026-12-31T15:00:00Z", At(2027, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ServerTimeManager::ToGameZone(c.text), c.expected);
    }
}

TEST(ServerTimeManagerZoneTest, RefusesTextsThatNameNoInstant) {
    // Either the shape is wrong, such as no seconds, an empty fraction or text after the zone, or
    // a value is out of range: month 13, February 29 in a common year, offset hour 24 or offset
    // minute 60. Even one trailing space is refused.
    const char* texts[] = {
        "",
        "2026-12-22",
        "2026-12-22T06:00",
        "2026-13-01T00:00:00Z",
        "2026-02-29T00:00:00Z",
        "2026-12-22X06:00:00Z",
        "2026-12-22T06:00:00.Z",
        "2026-12-22T06:00:00Zulu",
        "2026-12-22T06:00:00+9",
        "2026-12-22T06:00:00+24:00",
        "2026-12-22T06:00:00+09:60",
        "2026-12-22T06:00:00 ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ServerTimeManager::ToGameZone(text).has_value());
    }
}

}  // namespace
