// What a floating-point guard leaves for its caller: the caller's own
// exception flags, none of those raised inside it; and what it gives the code
// inside: every exception masked, whatever the caller had unmasked.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/floating_point_guard.h"

#if defined(__i386__) || defined(__x86_64__)

namespace {

constexpr uint16_t kX87Invalid = 0x0001;
constexpr uint16_t kX87ZeroDivide = 0x0004;
constexpr uint16_t kX87Flags = 0x003F;
constexpr uint32_t kSseInvalid = 0x0001;
constexpr uint32_t kSseZeroDivide = 0x0004;
constexpr uint32_t kSseFlags = 0x003F;

uint16_t X87Flags() {
    uint16_t status = 0;
    __asm__ __volatile__("fnstsw %0" : "=m"(status));
    return status & kX87Flags;
}

// 0/0 (invalid) or 1/0 (zero divide) on the x87 unit, its result popped.
void X87DivideByZero(bool zeroByZero) {
    static const double zero = 0.0;
    if (zeroByZero) {
        __asm__ __volatile__("fldz\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(zero) : "st");
    } else {
        __asm__ __volatile__("fld1\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(zero) : "st");
    }
}

uint32_t Mxcsr() {
    uint32_t value = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value;
}

void SetMxcsr(uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value)); }

uint16_t X87Control() {
    uint16_t control = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    return control;
}

void SetX87Control(uint16_t control) { __asm__ __volatile__("fldcw %0" : : "m"(control)); }

// The thread's flags as they were, whatever a test left.
class FloatingPointGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_mxcsr = Mxcsr();
        m_x87Control = X87Control();
    }
    void TearDown() override {
        __asm__ __volatile__("fnclex");
        SetX87Control(m_x87Control);
        SetMxcsr(m_mxcsr);
    }
    uint32_t m_mxcsr = 0;
    uint16_t m_x87Control = 0;
};

TEST_F(FloatingPointGuardTest, X87FlagsRaisedInsideAreNotLeftForTheCaller) {
    for (const bool callerHadInvalid : {false, true}) {
        SCOPED_TRACE(callerHadInvalid ? "caller had the invalid flag" : "caller had no flag");
        __asm__ __volatile__("fnclex");
        if (callerHadInvalid) X87DivideByZero(true);
        ASSERT_EQ(X87Flags(), callerHadInvalid ? kX87Invalid : 0);
        {
            tamo::platform::FloatingPointGuard guard;
            EXPECT_EQ(X87Flags(), 0) << "the guard starts with no flag";
            X87DivideByZero(false);
            ASSERT_NE(X87Flags() & kX87ZeroDivide, 0) << "the division raised no flag";
        }
        EXPECT_EQ(X87Flags(), callerHadInvalid ? kX87Invalid : 0);
    }
}

// A caller that unmasked the x87 exceptions alone, as a host's fldcw does
// (the SSE unit left as it was): a division by zero on the x87 unit inside
// the guard raises a flag and no trap, and the caller gets its control word
// back.
TEST_F(FloatingPointGuardTest, X87ExceptionsTheCallerUnmaskedAreMaskedInside) {
    const uint16_t unmasked = static_cast<uint16_t>(m_x87Control & ~(kX87Invalid | kX87ZeroDivide));
    __asm__ __volatile__("fnclex");
    SetX87Control(unmasked);
    {
        tamo::platform::FloatingPointGuard guard;
        EXPECT_EQ(X87Control() & kX87Flags, kX87Flags) << "an x87 exception is unmasked inside the guard";
        X87DivideByZero(false);
        X87DivideByZero(true);
        EXPECT_EQ(X87Flags(), kX87Invalid | kX87ZeroDivide);
    }
    EXPECT_EQ(X87Control(), unmasked);
    EXPECT_EQ(X87Flags(), 0);
}

TEST_F(FloatingPointGuardTest, SseFlagsRaisedInsideAreNotLeftForTheCaller) {
    const uint32_t callerControl = m_mxcsr & ~kSseFlags;
    for (const bool callerHadInvalid : {false, true}) {
        SCOPED_TRACE(callerHadInvalid ? "caller had the invalid flag" : "caller had no flag");
        const uint32_t caller = callerControl | (callerHadInvalid ? kSseInvalid : 0);
        SetMxcsr(caller);
        {
            tamo::platform::FloatingPointGuard guard;
            EXPECT_EQ(Mxcsr() & kSseFlags, 0u) << "the guard starts with no flag";
            // As an SSE division by zero inside the library would leave it.
            SetMxcsr(Mxcsr() | kSseZeroDivide);
        }
        EXPECT_EQ(Mxcsr(), caller);
    }
}

}  // namespace

#endif
