#pragma once
// The start of a run's own clock as the command line writes it: an instant in ISO 8601 with its
// offset from UTC, "2026-12-24T23:59:00+09:00" (the seconds, and a fraction of them, may be
// left out; "Z" stands for +00:00). It reads that text strictly and writes an instant back in
// the same form. It does not keep or move a clock (engine::SteppedClock does).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct ClockStart {
    using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

    UtcTime utc{};
    std::chrono::minutes offset{0};  // local time = UTC + offset

    // The instant `text` names, or nothing with `error` saying what is wrong with it.
    static std::optional<ClockStart> Parse(std::string_view text, std::string& error);
    // "2026-12-25T00:00:30+09:00", with ".250" after the seconds when there are milliseconds.
    static std::string Format(UtcTime utc, std::chrono::minutes offset);

    bool operator==(const ClockStart&) const = default;
};
