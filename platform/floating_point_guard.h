// Floating-point exceptions masked for as long as a guard lives, on the
// thread that made it.
//
// Hosts often run with some exceptions unmasked (Delphi and Free Pascal by
// default, a C host that called feenableexcept), and FFmpeg's code is not
// written for that: an invalid operation it meets and ignores would end the
// host. The guard saves the thread's x87 control and status words and SSE's
// MXCSR, masks every exception and clears the flags; its destructor puts the
// saved words back, flags included. So nothing the library raised is left
// for the caller to trip over (an x87 flag whose exception the caller
// unmasked would fire at its next floating-point instruction). The x87 unit
// also computes in extended precision with rounding to the nearest, as
// FFmpeg's 32-bit code is built to: a host that set single precision (as
// Direct3D does) would otherwise get durations and times wrong. SSE's
// rounding stays the caller's.
#pragma once

#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#include <cfenv>
#endif

namespace tamo::platform {

class FloatingPointGuard {
public:
    FloatingPointGuard() noexcept;
    ~FloatingPointGuard();
    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

#if defined(__i386__) || defined(__x86_64__)
    // The x87 environment as FNSTENV stores it (the 28-byte form).
    struct X87Environment {
        uint16_t control;
        uint16_t unused0;
        uint16_t status;
        uint16_t unused1;
        uint16_t tags;
        uint16_t unused2;
        uint32_t instructionOffset;
        uint16_t instructionSelector;
        uint16_t opcode;
        uint32_t operandOffset;
        uint16_t operandSelector;
        uint16_t unused3;
    };

private:
    X87Environment m_x87;
    uint32_t m_mxcsr = 0;
    bool m_hasMxcsr = false;
#else
private:
    std::fenv_t m_environment;
#endif
};

}  // namespace tamo::platform
