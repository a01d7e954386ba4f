#include "crash_site.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace tamo::test {

namespace {

const char* ObjectOf(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    return info.dli_fname;
}

bool Contains(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

// The C and C++ runtimes and the sanitizers act for whoever called them.
bool IsRuntime(const char* object) {
    for (const char* runtime : {"/libc.so", "/ld-linux", "/libstdc++", "/libgcc_s", "/libasan", "/libubsan",
                                "/liblsan", "/libtsan", "/libm.so"}) {
        if (Contains(object, runtime)) return true;
    }
    return false;
}

bool IsFfmpeg(const char* object) {
    for (const char* library : {"/libavformat", "/libavcodec", "/libavutil", "/libswscale", "/libswresample",
                                "/libavfilter", "/libavdevice", "/libpostproc"}) {
        if (Contains(object, library)) return true;
    }
    return false;
}

// The first frame outside the handler and the runtimes decides.
extern "C" void OnCrash(int /*signalNumber*/, siginfo_t* /*info*/, void* context) {
    const char* site = nullptr;
#if defined(__x86_64__)
    const auto* registers = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
    const void* pc = reinterpret_cast<const void*>(registers[REG_RIP]);
    site = ObjectOf(pc);
    // A call through a bad pointer lands outside every object; its caller's
    // return address is on top of the stack.
    if (site == nullptr) site = ObjectOf(*reinterpret_cast<void* const*>(registers[REG_RSP]));
#else
    (void)context;
#endif
    if (site == nullptr || IsRuntime(site)) {
        void* frames[64];
        const int count = backtrace(frames, 64);
        site = nullptr;
        // Frame 0 is this handler; the signal trampoline belongs to libc.
        for (int i = 1; i < count && site == nullptr; ++i) {
            const char* object = ObjectOf(frames[i]);
            if (object != nullptr && !IsRuntime(object)) site = object;
        }
    }
    const char* shown = site != nullptr ? site : "an unknown place";
    const ssize_t ignored = write(STDERR_FILENO, "crashed in ", 11) + write(STDERR_FILENO, shown, std::strlen(shown)) +
                            write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(site != nullptr && IsFfmpeg(site) ? kCrashedInFfmpeg : kCrashedElsewhere);
}

}  // namespace

void ReportCrashSite() {
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signalNumber, &action, nullptr);
}

}  // namespace tamo::test
