// The optional trace on the debugger output, switched on by the registry
// value "wind" of key "SOFTWARE\Tamoline\Debug".
#pragma once

namespace tamo {

// Passes one finished line to the debugger output when the switch is on.
void DebugTrace(const char* text);

// printf-style convenience: formats the line, then traces it. Neither
// allocates: a line longer than 8191 characters is cut.
void DebugTraceFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Reads the registry value into the switch.
void ReadDebugSwitch();

// Whether the switch is on now (no registry read).
bool DebugSwitchIsOn();

// Turns the switch off again; only tests use this, to start each case fresh.
void ResetDebugSwitchForTesting();

}  // namespace tamo
