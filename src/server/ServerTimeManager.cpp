/*
 * Turns the service's clock text into a UTC+9 date and time and keeps the last confirmed day in
 * `todayTime`. Both public readers go through ReadServerNow, which hands the text to ToGameZone; a
 * failure on that path comes back as an empty optional. GetServerTimeToday can answer from
 * `todayTime` alone, while GetServerTimeNow asks each time and may refresh the day on the way.
 */
#include "server/ServerTimeManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "server/GameServerClient.h"
#include "ui/WarningManager.h"

namespace {

// "yyyy-MM-ddTHH:mm:ss", the part of an ISO 8601 instant before fractions and zone.
constexpr std::size_t kIsoStampLength = 19;
constexpr std::size_t kIsoDateLength = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits at `at`, or -1.
int TwoDigits(std::string_view text, std::size_t at) {
    // The length is tested before either character is read. Valid digits give 0 to 99, so -1
    // cannot be mistaken for a number.
    if (at + 2 > text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1])) return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The zone designator of an ISO 8601 instant: "Z", "+HH", "+HHMM" or "+HH:MM" (or "-"), or none
// (read as UTC: the service writes its clock in UTC).
std::optional<std::chrono::minutes> ZoneOffset(std::string_view zone) {
    if (zone.empty() || zone == "Z" || zone == "z") return std::chrono::minutes(0);
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    int hours = TwoDigits(zone, 1);
    int minutes = 0;
    // "+09:30" gives 9 and 30, "+0930" the same, and "+09" keeps 0 minutes. Other lengths are
    // refused.
    if (zone.size() == 6 && zone[3] == ':') {
        minutes = TwoDigits(zone, 4);
    } else if (zone.size() == 5) {
        minutes = TwoDigits(zone, 3);
    } else if (zone.size() != 3) {
        return std::nullopt;
    }
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
    std::chrono::minutes offset = std::chrono::hours(hours) + std::chrono::minutes(minutes);
    // The sign covers hours and minutes together: "-03:30" is -210 minutes.
    return zone[0] == '-' ? -offset : offset;
}

}  // namespace

ServerTimeManager& ServerTimeManager::instance() { return engine::Scene::Current().Instance<ServerTimeManager>(); }

LocalDateTime ServerTimeManager::GetServerTimeToday() {
    // The phone's day only decides whether to ask; the value returned is still the one the service
    // confirmed.
    if (PhoneDay() == todayTime) return todayTime;
    std::optional<LocalDateTime> now = ReadServerNow();
    if (!now) {
        WarningManager::instance().Warning(std::string(kOfflineWarning));
        return todayTime;
    }
    todayTime = NumberFormat::DatePart(*now);
    return todayTime;
}

std::optional<LocalDateTime> ServerTimeManager::GetServerTimeNow() {
    std::optional<LocalDateTime> now = ReadServerNow();
    if (!now) return std::nullopt;
    if (PhoneDay() != todayTime) todayTime = NumberFormat::DatePart(*now);
    return now;
}

std::optional<LocalDateTime> ServerTimeManager::ToGameZone(std::string_view isoText) {
    if (isoText.size() < kIsoStampLength) return std::nullopt;
    char separator = isoText[kIsoDateLength];
    if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
    // Rebuilt with a space for ParseDateTime: "2026-12-22T06:00:00Z" becomes "2026-12-22
    // 06:00:00".
    std::string stamp(isoText.substr(0, kIsoDateLength));
    stamp += ' ';
    stamp += isoText.substr(kIsoDateLength + 1, kIsoStampLength - kIsoDateLength - 1);
    std::optional<LocalDateTime> fields = NumberFormat::ParseDateTime(stamp);
    if (!fields) return std::nullopt;

    std::string_view rest = isoText.substr(kIsoStampLength);
    if (!rest.empty() && (rest[0] == '.' || rest[0] == ',')) {
        // Fractions of a second: the game's clock counts whole seconds, so they are cut off.
        std::size_t end = 1;
        while (end < rest.size() && IsDigit(rest[end])) ++end;
        // A point or comma with no digit after it makes the whole text invalid.
        if (end == 1) return std::nullopt;
        rest.remove_prefix(end);
    }
    std::optional<std::chrono::minutes> offset = ZoneOffset(rest);
    if (!offset) return std::nullopt;

    // Subtracting the offset gives UTC, then nine hours are added. "2026-12-22T20:00:00-05:00" is
    // 01:00 UTC on the 23rd and so 10:00 on the 23rd here.
    std::chrono::sys_seconds instant = NumberFormat::ToSysSeconds(*fields) - *offset;
    return NumberFormat::FromSysSeconds(instant + kZoneOffset);
}

LocalDateTime ServerTimeManager::PhoneDay() {
    auto utc = std::chrono::floor<std::chrono::seconds>(engine::Runtime::Get().device().UtcNow());
    // The shift comes before the cut to the day: 15:30 UTC on the 22nd is 00:30 on the 23rd, so
    // the result is the 23rd. Cutting first would give the 22nd.
    return NumberFormat::DatePart(NumberFormat::FromSysSeconds(utc + kZoneOffset));
}

std::optional<LocalDateTime> ServerTimeManager::ReadServerNow() {
    if (client == nullptr) {
        engine::Log::Warning("server time: no game-backend client is set");
        return std::nullopt;
    }
    ServiceResult answer = client->ReadServerTime();
    if (!answer.succeeded()) {
        engine::Log::Warning("server time: the read failed (" + answer.status() + ") " + answer.error());
        return std::nullopt;
    }
    const nlohmann::json& body = answer.json();
    // find() returns end() for JSON that is not an object, so such a body takes the same failure
    // path as a missing field.
    auto field = body.find("utcTime");
    if (field == body.end() || !field->is_string()) {
        engine::Log::Warning("server time: the answer has no utcTime text");
        return std::nullopt;
    }
    const std::string& text = field->get_ref<const std::string&>();
    std::optional<LocalDateTime> now = ToGameZone(text);
    if (!now) engine::Log::Warning("server time: utcTime \"" + text + "\" is not an ISO 8601 instant");
    return now;
}
