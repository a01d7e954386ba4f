#include "platform/floating_point_guard.h"

#if defined(__i386__)
#include <cpuid.h>
#endif

namespace tamo::platform {

#if defined(__i386__) || defined(__x86_64__)

namespace {

static_assert(sizeof(FloatingPointGuard::X87Environment) == 28, "FNSTENV stores 28 bytes");

// The six exception bits: masks in the x87 control word, flags in its status word.
constexpr uint16_t kX87Exceptions = 0x003F;
// The x87 control word's precision (64-bit mantissa: 0x0300) and rounding
// (to the nearest: 0x0000) fields.
constexpr uint16_t kX87PrecisionAndRounding = 0x0F00;
constexpr uint16_t kX87ExtendedToNearest = 0x0300;
// MXCSR as the library runs: every exception masked (bits 7 to 12), no flag
// raised, rounding to the nearest, denormals kept (no flush to zero, none
// read as zero), so that a host's own rounding mode changes no output.
constexpr uint32_t kSseOwn = 0x1F80;

bool HasMxcsr() {
#if defined(__x86_64__)
    return true;
#else
    // Processors before SSE have no MXCSR; reading it there would fault.
    static const bool hasSse = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE) != 0;
    }();
    return hasSse;
#endif
}

}  // namespace

FloatingPointGuard::FloatingPointGuard() noexcept : m_x87(), m_hasMxcsr(HasMxcsr()) {
    // FNSTENV also masks every x87 exception; the flags go, and the control
    // word is set whole: every exception masked, extended precision,
    // rounding to the nearest.
    __asm__ __volatile__("fnstenv %0" : "=m"(m_x87));
    __asm__ __volatile__("fnclex");
    const uint16_t own = static_cast<uint16_t>((m_x87.control & ~kX87PrecisionAndRounding) | kX87ExtendedToNearest |
                                               kX87Exceptions);
    __asm__ __volatile__("fldcw %0" : : "m"(own));
    if (m_hasMxcsr) {
        __asm__ __volatile__("stmxcsr %0" : "=m"(m_mxcsr));
        const uint32_t own = kSseOwn;
        __asm__ __volatile__("ldmxcsr %0" : : "m"(own));
    }
}

FloatingPointGuard::~FloatingPointGuard() {
    // The environment as it is now (its tags say which registers are in
    // use), with the caller's control word and flags put back.
    X87Environment now;
    __asm__ __volatile__("fnstenv %0" : "=m"(now));
    now.control = m_x87.control;
    now.status = static_cast<uint16_t>((now.status & ~kX87Exceptions) | (m_x87.status & kX87Exceptions));
    __asm__ __volatile__("fldenv %0" : : "m"(now));
    if (m_hasMxcsr) __asm__ __volatile__("ldmxcsr %0" : : "m"(m_mxcsr));
}

#else

FloatingPointGuard::FloatingPointGuard() noexcept { std::feholdexcept(&m_environment); }

FloatingPointGuard::~FloatingPointGuard() { std::fesetenv(&m_environment); }

#endif

}  // namespace tamo::platform
