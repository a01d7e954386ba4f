#include "cli/run/opening_phase.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

#include "cli/run/interrupt.h"

namespace tamomakemenu {

namespace {

// Fixed buffers: the handler reads them, so they never move or change while
// the phase is in force. A longer line is cut (its newline kept).
constexpr size_t kLongestLine = kLongestOpeningLine + 1;  // and the terminating zero
char g_interruptLine[kLongestLine];
char g_terminateLine[kLongestLine];
std::atomic<bool> g_active{false};
std::atomic<bool> g_deferred{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

void Keep(const std::string& line, char (&buffer)[kLongestLine]) {
    std::string kept = line;
    if (kept.size() > kLongestOpeningLine) {
        // A whole character last, then the newline.
        size_t end = kLongestOpeningLine - 1;
        while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;
        kept = kept.substr(0, end) + "\n";
    }
    std::memcpy(buffer, kept.c_str(), kept.size() + 1);
}

}  // namespace

OpeningPhase::OpeningPhase(const std::string& interruptLine, const std::string& terminateLine, bool honourEarlier) {
    // The handler must not read a line while it is being changed.
    g_active.store(false);
    g_deferred.store(false);
    Keep(interruptLine, g_interruptLine);
    Keep(terminateLine, g_terminateLine);
    g_active.store(true);
    // An interrupt that came just before the phase began is honoured now.
    if (const int signalNumber = PendingInterrupt(); signalNumber != 0 && honourEarlier) opening::Abandon(signalNumber);
}

OpeningPhase::~OpeningPhase() { EndOpeningPhase(); }

void EndOpeningPhase() {
    g_active.store(false);
    g_deferred.store(false);
}

void LetOpensFinishOnInterrupt() {
    if (g_active.load()) g_deferred.store(true);
}

bool InterruptedWhileOpening() { return g_active.load() && g_deferred.load() && PendingInterrupt() != 0; }

void AbandonOpening() { opening::Abandon(PendingInterrupt()); }

namespace opening {

bool Active() { return g_active.load(); }

bool Deferred() { return g_deferred.load(); }

const char* LineFor(int signalNumber, size_t* length) {
    const char* line = signalNumber == SIGTERM ? g_terminateLine : g_interruptLine;
    *length = std::strlen(line);
    return line;
}

}  // namespace opening

}  // namespace tamomakemenu
