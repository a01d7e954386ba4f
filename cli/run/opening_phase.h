// The state of the opening phase (interrupt.h) shared by the platforms'
// interrupt handlers. Everything here may be called from a signal handler.
#pragma once

#include <cstddef>

namespace tamomakemenu::opening {

// Whether an OpeningPhase is in force.
bool Active();

// Whether the phase's first interrupt is only noted (LetOpensFinishOnInterrupt).
bool Deferred();

// The line prepared for the signal, and its length.
const char* LineFor(int signalNumber, size_t* length);

// Writes the signal's line and ends the process with the interrupted status
// (platform-specific, in interrupt_posix.cpp and interrupt_win32.cpp).
[[noreturn]] void Abandon(int signalNumber);

}  // namespace tamomakemenu::opening
