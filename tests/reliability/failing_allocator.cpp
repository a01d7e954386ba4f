/*
 * Puts allocation functions of its own in front of the real ones; each asks a shared counter
 * whether to fail and otherwise passes the call on. Arming stores the mode and the target number,
 * and every counted call then takes the next number and compares it with the target. ShouldFail
 * decides for the C or FFmpeg functions and ShouldFailNew for operator new, and a mode lets at
 * most one of the two count. The state is atomic because allocations come from several threads at
 * once.
 */
#include "failing_allocator.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(TAMO_TEST_FAIL_FFMPEG_ALLOCATOR)
#include <dlfcn.h>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}
#endif

namespace tamo::test {

namespace {

// Constant initialisers, so the state is valid even for a malloc made before the dynamic
// initialisers have run.
std::atomic<int> g_mode{static_cast<int>(FailureMode::Off)};
std::atomic<bool> g_armed{false};
std::atomic<uint64_t> g_seen{0};
std::atomic<uint64_t> g_failAt{0};
// Whether this thread armed the allocator.
thread_local bool t_armedHere = false;

FailureMode Mode() { return static_cast<FailureMode>(g_mode.load(std::memory_order_relaxed)); }

}  // namespace

// True when this allocation is to fail.
bool ShouldFail() {
    if (!g_armed.load(std::memory_order_relaxed) || Mode() == FailureMode::OnlyNthNewOnOtherThreads) return false;
    // fetch_add gives the old value, so numbers start at 1 and no two threads share one. With
    // failAt 3, OnlyNth fails just the third call, while NthAndOn fails 3, 4 and so on.
    const uint64_t number = g_seen.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint64_t failAt = g_failAt.load(std::memory_order_relaxed);
    switch (Mode()) {
    case FailureMode::Off: return false;
    case FailureMode::OnlyNth: return number == failAt;
    case FailureMode::NthAndOn: return number >= failAt;
    case FailureMode::OnlyNthNewOnOtherThreads: return false;
    }
    return false;
}

// True when this operator new is to throw.
bool ShouldFailNew() {
    if (!g_armed.load(std::memory_order_relaxed) || Mode() != FailureMode::OnlyNthNewOnOtherThreads ||
        t_armedHere) {
        return false;
    }
    const uint64_t number = g_seen.fetch_add(1, std::memory_order_relaxed) + 1;
    return number == g_failAt.load(std::memory_order_relaxed);
}

// Switched off before the other fields change and on again last, so that calls finding it off
// leave the new count alone.
void ArmAllocationFailure(FailureMode mode, uint64_t n) {
    t_armedHere = true;
    g_armed.store(false);
    g_seen.store(0);
    g_failAt.store(n);
    g_mode.store(static_cast<int>(mode));
    g_armed.store(true);
}

// The count stays readable afterwards. The thread mark is cleared for the calling thread only, so
// disarm on the thread that armed.
void DisarmAllocationFailure() {
    g_armed.store(false);
    t_armedHere = false;
}

uint64_t AllocationsSeen() { return g_seen.load(); }

#if defined(TAMO_TEST_FAIL_FFMPEG_ALLOCATOR)
bool FailsTheSystemAllocator() { return false; }
#else
bool FailsTheSystemAllocator() { return true; }
#endif

}  // namespace tamo::test

using tamo::test::ShouldFail;
using tamo::test::ShouldFailNew;

#if !defined(TAMO_TEST_FAIL_FFMPEG_ALLOCATOR)

// operator new as the C++ library has it (new[] and the nothrow forms call
// it), with a failure of its own; operator delete frees what malloc gave.
void* operator new(std::size_t size) {
    if (ShouldFailNew()) throw std::bad_alloc();
    for (;;) {
        // In the other modes a failure arrives here as a null from the malloc below. Size 0 asks
        // for one byte because new must not return null.
        void* pointer = std::malloc(size == 0 ? 1 : size);
        if (pointer != nullptr) return pointer;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        // A handler that returns leads to another try, which malloc counts as a new allocation.
        handler();
    }
}

// glibc's own allocator under its exported names; everything else it offers
// (valloc, malloc_usable_size) works on the same heap.
extern "C" {
// Calling malloc by its plain name from the replacements would recurse.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    // Size 0 is a release in glibc, so it is not counted. On failure the old block stays valid and
    // still belongs to the caller.
    if (size != 0 && ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    // The error is the return value here; the caller's pointer is left as it was.
    if (ShouldFail()) return ENOMEM;
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *result = pointer;
    return 0;
}

void free(void* pointer) { __libc_free(pointer); }
}  // extern "C"

#else

// FFmpeg's allocation functions as its libraries and ours call them.
namespace {

template <typename Function>
Function Real(const char* name) {
    // RTLD_NEXT searches the objects after this one, so it skips the replacement of the same name.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
void* av_malloc(size_t size) {
    // Looked up once, at the first call.
    static const auto real = Real<void* (*)(size_t)>("av_malloc");
    return ShouldFail() ? nullptr : real(size);
}

void* av_mallocz(size_t size) {
    static const auto real = Real<void* (*)(size_t)>("av_mallocz");
    return ShouldFail() ? nullptr : real(size);
}

void* av_calloc(size_t count, size_t size) {
    static const auto real = Real<void* (*)(size_t, size_t)>("av_calloc");
    return ShouldFail() ? nullptr : real(count, size);
}

void* av_realloc(void* pointer, size_t size) {
    static const auto real = Real<void* (*)(void*, size_t)>("av_realloc");
    return ShouldFail() ? nullptr : real(pointer, size);
}

char* av_strdup(const char* text) {
    static const auto real = Real<char* (*)(const char*)>("av_strdup");
    // A null text needs no memory, so it takes no number.
    return text != nullptr && ShouldFail() ? nullptr : real(text);
}

int av_dict_set(AVDictionary** dictionary, const char* key, const char* value, int flags) {
    static const auto real = Real<int (*)(AVDictionary**, const char*, const char*, int)>("av_dict_set");
    if (ShouldFail()) {
        // With these flags the dictionary owns the strings even when the call fails, so they are
        // freed here or they would leak.
        if (flags & AV_DICT_DONT_STRDUP_VAL) av_free(const_cast<char*>(value));
        if (flags & AV_DICT_DONT_STRDUP_KEY) av_free(const_cast<char*>(key));
        return AVERROR(ENOMEM);
    }
    return real(dictionary, key, value, flags);
}
}  // extern "C"

#endif
