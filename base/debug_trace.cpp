#include "base/debug_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace tamo {

namespace {

constexpr const char* kDebugKey = "SOFTWARE\\Tamoline\\Debug";
constexpr const char* kDebugValue = "wind";

// Room for a trace line with a path in it, on any platform.
constexpr size_t kLongestTraceLine = 8192;

// The process-wide switch: the value's first four bytes, little-endian.
std::atomic<uint32_t> g_debugSwitch{0};

// While the switch is off, every line looks the registry value up again.
bool TraceIsOn() {
    if (!DebugSwitchIsOn()) ReadDebugSwitch();
    return DebugSwitchIsOn();
}

}  // namespace

void ReadDebugSwitch() {
    unsigned char data[4] = {0, 0, 0, 0};
    if (!platform::ReadMachineRegistryValue(kDebugKey, kDebugValue, data, sizeof data)) return;
    const uint32_t value = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    g_debugSwitch.store(value, std::memory_order_relaxed);
}

bool DebugSwitchIsOn() { return g_debugSwitch.load(std::memory_order_relaxed) != 0; }

void ResetDebugSwitchForTesting() { g_debugSwitch.store(0, std::memory_order_relaxed); }

void DebugTrace(const char* text) {
    if (TraceIsOn()) platform::WriteDebuggerOutput(text);
}

void DebugTraceFormat(const char* format, ...) {
    // A switched-off trace skips the formatting.
    if (!TraceIsOn()) return;
    // A fixed buffer: tracing allocates nothing, so it works, and cannot
    // throw, when memory has run out. A longer line is cut at its end.
    char line[kLongestTraceLine];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length >= 0) platform::WriteDebuggerOutput(line);
}

}  // namespace tamo
