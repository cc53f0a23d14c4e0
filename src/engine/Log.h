#pragma once
// The diagnostic log: one place where the game writes what happened (service failures,
// formatting failures, damaged stores). Lines go to standard error unless a LogCapture is
// alive, which collects them instead so a test can look at what was written. The log is not
// shown to the player; messages meant for the player go through the game's warning toast.
// Any thread may write; a capture is read by its test once the writing threads are done.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Lines below this level are dropped when printing (captures still see every line).
    static void SetPrintLevel(LogLevel level);
    static LogLevel PrintLevel();

    static const char* LevelName(LogLevel level);
};

// Collects every log line written while it is alive (the innermost capture wins).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    // True when some line of this level contains the given text.
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
    LogCapture* previous_;
};

}  // namespace engine
