/*
 * Sends each line either to the innermost living capture or, when none is alive, to standard
 * error. Captures form a stack linked through previous_, with g_capture at its top, so they must
 * be destroyed in reverse order of creation. One mutex guards both the writing and the changes of
 * that top.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
LogCapture* g_capture = nullptr;
LogLevel g_printLevel = LogLevel::Info;
// The stores' writer threads log beside the game thread: one line at a time, into one capture.
std::mutex g_writeMutex;
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    const std::lock_guard<std::mutex> lock(g_writeMutex);
    if (g_capture != nullptr) {
        g_capture->entries_.push_back(LogEntry{level, std::string(text)});
        return;
    }
    if (level < g_printLevel) return;
    // The view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

void Log::SetPrintLevel(LogLevel level) { g_printLevel = level; }
LogLevel Log::PrintLevel() { return g_printLevel; }

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

LogCapture::LogCapture() {
    const std::lock_guard<std::mutex> lock(g_writeMutex);
    previous_ = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    const std::lock_guard<std::mutex> lock(g_writeMutex);
    // Lines reach the outer capture again, or are printed when previous_ is null.
    g_capture = previous_;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const LogEntry& e : entries_) {
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    }
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const LogEntry& e : entries_) n += e.level == level ? 1 : 0;
    return n;
}

}  // namespace engine
