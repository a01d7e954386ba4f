/* A host that runs with floating-point exceptions unmasked, as Delphi and
 * Free Pascal programs do on Windows (their default control words) and as a
 * C host on Linux does after feenableexcept. It makes one 320x240 menu of
 * one second from a background and up to twelve videos, placed in rows of
 * four 80x60 rectangles at the tops 0, 90 and 180:
 *
 *   fp_trap_host [-j THREADS] [-p] [-r] [-w] BACKGROUND OUTPUT VIDEO...
 *
 * -p also sets the x87 unit to single precision, as Direct3D leaves it.
 * -r sets both units to round toward zero, as a host may leave them.
 * With -w the names go through the wide calls of interface 1.2.
 * Around every call it reads the x87 control and status words and MXCSR:
 * each call must give them back as they were, exception flags included, and
 * nothing may be left pending for the host's next x87 or SSE instruction,
 * which it then runs. A library that raises an unmasked exception ends the
 * host with the signal (SIGFPE) or Windows' exception. Prints
 * "result=R code=0x..." and exits 0 when the menu was made and every call
 * left the state as it found it, 1 otherwise, 2 for wrong arguments. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifndef _WIN32
#include <fenv.h>
#endif

#include "TamoMakeMenu.h"

struct FloatingPointState {
    uint16_t x87Control;
    uint16_t x87Flags;
    uint32_t mxcsr;
};

static struct FloatingPointState ReadState(void) {
    struct FloatingPointState state;
    uint16_t status = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(state.x87Control));
    __asm__ __volatile__("fnstsw %0" : "=m"(status));
    __asm__ __volatile__("stmxcsr %0" : "=m"(state.mxcsr));
    state.x87Flags = (uint16_t)(status & 0x3F);
    return state;
}

static int failures = 0;

/* Runs what may still be pending: one x87 and one SSE operation. */
static void TouchBothUnits(void) {
    volatile long double extended = 1.5L;
    volatile double single = 1.5;
    extended = extended * extended;
    single = single * single;
}

static void CheckState(const char* call, struct FloatingPointState before) {
    const struct FloatingPointState after = ReadState();
    if (after.x87Control != before.x87Control || after.x87Flags != before.x87Flags || after.mxcsr != before.mxcsr) {
        fprintf(stderr,
                "fp_trap_host: %s changed the floating-point state: x87 control 0x%04x to 0x%04x, "
                "x87 flags 0x%02x to 0x%02x, MXCSR 0x%08x to 0x%08x\n",
                call, before.x87Control, after.x87Control, before.x87Flags, after.x87Flags,
                (unsigned)before.mxcsr, (unsigned)after.mxcsr);
        ++failures;
    }
    TouchBothUnits();
}

/* The call, with the state checked around it. */
#define CHECKED(result, call)                               \
    do {                                                    \
        const struct FloatingPointState before = ReadState(); \
        result = call;                                      \
        CheckState(#call, before);                          \
    } while (0)

static void SetSinglePrecision(void) {
    uint16_t control = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    control = (uint16_t)(control & ~0x0300);
    __asm__ __volatile__("fldcw %0" : : "m"(control));
}

/* Rounding toward zero in both units, as a host that sets its own rounding
 * mode leaves them. */
static void RoundTowardZero(void) {
    uint16_t control = 0;
    uint32_t mxcsr = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    control = (uint16_t)(control | 0x0C00);
    __asm__ __volatile__("fldcw %0" : : "m"(control));
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x6000;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

/* An ASCII name in UTF-16, for the wide calls; the caller frees it. */
static TAMO_WCHAR* Widened(const char* name) {
    const size_t length = strlen(name);
    TAMO_WCHAR* wide = malloc((length + 1) * sizeof *wide);
    if (wide == NULL) abort();
    for (size_t at = 0; at <= length; ++at) wide[at] = (TAMO_WCHAR)(unsigned char)name[at];
    return wide;
}

static void UnmaskExceptions(void) {
#ifdef _WIN32
    /* Delphi's and Free Pascal's defaults: invalid operation, division by
     * zero and overflow unmasked, in both units. */
    const uint16_t control = 0x1332;
    const uint32_t mxcsr = 0x1900;
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldcw %0" : : "m"(control));
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
#else
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
}

int main(int argc, char** argv) {
    int first = 1;
    int32_t threads = 0;
    int singlePrecision = 0;
    int towardZero = 0;
    int wideNames = 0;
    for (;;) {
        if (argc - first > 1 && strcmp(argv[first], "-j") == 0) {
            threads = atoi(argv[first + 1]);
            first += 2;
        } else if (argc - first > 0 && strcmp(argv[first], "-p") == 0) {
            singlePrecision = 1;
            ++first;
        } else if (argc - first > 0 && strcmp(argv[first], "-r") == 0) {
            towardZero = 1;
            ++first;
        } else if (argc - first > 0 && strcmp(argv[first], "-w") == 0) {
            wideNames = 1;
            ++first;
        } else {
            break;
        }
    }
    if (argc - first < 3 || argc - first > 14) {
        fprintf(stderr, "usage: fp_trap_host [-j THREADS] [-p] [-r] [-w] BACKGROUND OUTPUT VIDEO... (1 to 12 videos)\n");
        return 2;
    }
    UnmaskExceptions();
    if (singlePrecision) SetSinglePrecision();
    if (towardZero) RoundTowardZero();
    const struct FloatingPointState unmasked = ReadState();
    if ((unmasked.x87Control & 0x0D) != 0 || (unmasked.mxcsr & 0x0680) != 0) {
        fprintf(stderr, "fp_trap_host: the exceptions are still masked\n");
        return 1;
    }

    TAMO_HANDLE handle;
    int32_t result;
    int32_t made = 0;
    uint32_t version;
    CHECKED(version, TamoMakeMenu_GetVersion());
    CHECKED(handle, TamoMakeMenu_Open());
    CHECKED(result, TamoMakeMenu_GetOutputPath(handle, 0));
    CHECKED(result, TamoMakeMenu_SetFrameSize(handle, 320, 240));
    if (wideNames) {
        TAMO_WCHAR* wide = Widened(argv[first]);
        CHECKED(result, TamoMakeMenu_SetBkPictureW(handle, wide));
        free(wide);
    } else {
        CHECKED(result, TamoMakeMenu_SetBkPicture(handle, argv[first]));
    }
    if (result == 0) goto done;
    for (int index = first + 2; index < argc; ++index) {
        int32_t number = 0;
        const int place = index - first - 2;
        if (wideNames) {
            TAMO_WCHAR* wide = Widened(argv[index]);
            CHECKED(result, TamoMakeMenu_AddVideoW(handle, wide, &number));
            free(wide);
        } else {
            CHECKED(result, TamoMakeMenu_AddVideo(handle, argv[index], &number));
        }
        if (result == 0) goto done;
        CHECKED(result, TamoMakeMenu_SetVideoPos(handle, number, (place / 4) * 90, (place % 4) * 80, 80, 60));
    }
    CHECKED(result, TamoMakeMenu_SetFrameRate(handle, 25.0f));
    CHECKED(result, TamoMakeMenu_SetCutTime(handle, 0, 1));
    if (wideNames) {
        TAMO_WCHAR* wide = Widened(argv[first + 1]);
        CHECKED(result, TamoMakeMenu_SetOutputPathW(handle, wide));
        free(wide);
    } else {
        CHECKED(result, TamoMakeMenu_SetOutputPath(handle, argv[first + 1]));
    }
    if (threads > 0) CHECKED(result, TamoMakeMenu_SetThreads(handle, threads));
    CHECKED(made, TamoMakeMenu_Make(handle));
    CHECKED(result, TamoMakeMenu_GetProgress(handle));
    CHECKED(result, TamoMakeMenu_Stop(handle));
done:;
    uint32_t code;
    CHECKED(code, TamoMakeMenu_GetLastError(handle));
    printf("result=%d code=0x%08X\n", (int)made, (unsigned)code);
    (void)version;
    CHECKED(result, TamoMakeMenu_Close(handle));
    (void)result;
    return made == 1 && failures == 0 ? 0 : 1;
}
