#pragma once
// ServerTimeManager gives the game the current time and calendar day as the game-backend
// service reports them, in the game's zone UTC+9 (a new day begins at 15:00 UTC). The daily
// base-defence entries reset on this day, so it comes from the service and not from the phone,
// whose clock the player can set. It asks the service at most once per day for the day, and on
// every call for the time. It does not decide what happens on a new day (its callers do).

#include <chrono>
#include <optional>
#include <string_view>

#include "core/NumberFormat.h"
#include "engine/Behaviour.h"

class GameServerClient;

class ServerTimeManager : public engine::Behaviour {
public:
    static ServerTimeManager& instance();

    // The game's day is UTC shifted by this many hours.
    static constexpr std::chrono::hours kZoneOffset{9};
    // The toast shown when the day cannot be read from the service.
    static constexpr std::string_view kOfflineWarning = "네트워크가 연결되어야 가능한 기능입니다";

    GameServerClient* client = nullptr;  // set by the scene; none reads as no connection

    // The last day the service confirmed (time 00:00:00); the zero date (year 1, January 1)
    // until the first successful read.
    LocalDateTime todayTime;

    // The current day in UTC+9. When the phone's own UTC+9 day equals the last confirmed day it
    // is returned without asking; otherwise the service is asked and its day kept. A failed read
    // shows the offline toast and returns the last confirmed day unchanged.
    LocalDateTime GetServerTimeToday();
    // The service's current time in UTC+9, read on every call; it also keeps the service's day
    // when the phone's day differs from the last confirmed one. Nothing when the service cannot
    // be read: the caller decides what that means, no toast is shown.
    std::optional<LocalDateTime> GetServerTimeNow();

    // Reads an ISO 8601 instant ("2026-12-22T06:00:00Z", "2026-12-22T15:00:00.123+09:00") as
    // the date and time it names in UTC+9. A text without a zone is read as UTC; nothing for a
    // text that does not parse.
    static std::optional<LocalDateTime> ToGameZone(std::string_view isoText);

private:
    // The phone's UTC clock moved to UTC+9, time cut to 00:00.
    static LocalDateTime PhoneDay();
    // One read of the service's clock in UTC+9; failures are logged.
    std::optional<LocalDateTime> ReadServerNow();
};
