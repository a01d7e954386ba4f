/*
 * Turns FFmpeg's log into JSON lines on standard error. The callback formats each message and
 * collects it in g_pending, since one line may arrive in several calls; whole lines go out at
 * once, and FlushFfmpegLog writes the rest. Both hold JsonLinesLock, which guards the shared
 * state.
 */
#include "cli/run/ffmpeg_log_lines.h"

#include <cstdarg>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "cli/run/json_lines.h"

namespace tamomakemenu {

namespace {

constexpr int kFirstTry = 1024;

// The text logged so far that ends no line yet, and the level of its start.
std::string g_pending;
int g_pendingLevel = AV_LOG_INFO;
int g_printPrefix = 1;

const char* LevelName(int level) {
    if (level <= AV_LOG_FATAL) return "fatal";
    if (level <= AV_LOG_ERROR) return "error";
    if (level <= AV_LOG_WARNING) return "warning";
    if (level <= AV_LOG_INFO) return "info";
    if (level <= AV_LOG_VERBOSE) return "verbose";
    return "debug";
}

// Needs JsonLinesLock held.
void Emit(const std::string& text) {
    std::cerr << JsonFfmpegLine(text, LevelName(g_pendingLevel)) << std::endl;
}

extern "C" void OnFfmpegLog(void* context, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level()) return;
    va_list again;
    // Formatting uses up the argument list, so a second attempt needs its own copy.
    va_copy(again, arguments);
    const std::lock_guard<std::mutex> lock(JsonLinesLock());
    std::vector<char> line(kFirstTry);
    int prefix = g_printPrefix;
    const int length = av_log_format_line2(context, level, format, arguments, line.data(), kFirstTry, &g_printPrefix);
    // The length excludes the terminator, so 1024 or more means the text was cut.
    if (length >= kFirstTry) {
        line.resize(static_cast<size_t>(length) + 1);
        // The first attempt changed the prefix state; restoring it makes the second produce the
        // same text.
        g_printPrefix = prefix;
        av_log_format_line2(context, level, format, again, line.data(), length + 1, &g_printPrefix);
    }
    va_end(again);
    if (g_pending.empty()) g_pendingLevel = level;
    g_pending += line.data();
    for (size_t end = g_pending.find('\n'); end != std::string::npos; end = g_pending.find('\n')) {
        Emit(g_pending.substr(0, end));
        g_pending.erase(0, end + 1);
        // Text left after a line break came with this message.
        g_pendingLevel = level;
    }
}

}  // namespace

void LogFfmpegAsJsonLines() { av_log_set_callback(OnFfmpegLog); }

void FlushFfmpegLog() {
    const std::lock_guard<std::mutex> lock(JsonLinesLock());
    if (!g_pending.empty()) Emit(g_pending);
    g_pending.clear();
}

}  // namespace tamomakemenu
