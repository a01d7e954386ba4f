// The exported functions, the fourteen of interface 1.0, the five of 1.1 and
// the three of 1.2:
// each forwards to the CMakeMenu behind the handle, and answers 0 for a null
// handle. No exception crosses this boundary, and each runs with the
// floating-point exceptions masked, whatever the host unmasked, and gives the
// host its own floating-point state back. A name is held as
// base/host_file_name.h says from the moment it comes in.
#include "api/TamoMakeMenu.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "base/debug_trace.h"
#include "base/host_file_name.h"
#include "menu/menu_maker.h"
#include "menu/thread_count.h"
#include "platform/floating_point_guard.h"
#include "platform/module_pin.h"

using tamo::CMakeMenu;
using FloatingPointGuard = tamo::platform::FloatingPointGuard;

// Make's body is called from the export's own code in assembly on Windows,
// with the C convention of the platform.
#if defined(_WIN32) && !defined(_WIN64)
#define TAMO_MAKE_BODY_CALL __cdecl
#else
#define TAMO_MAKE_BODY_CALL
#endif

extern "C" int32_t TAMO_MAKE_BODY_CALL tamo_MakeBody(TAMO_HANDLE handle, void** closeOnReturn) noexcept;

namespace {

constexpr uint32_t kInterfaceVersion = (1u << 16) | 2u;  // 1.2

CMakeMenu* Menu(TAMO_HANDLE handle) { return static_cast<CMakeMenu*>(handle); }

// A narrow call's name as held; null stays null, for the call's own code.
std::optional<std::string> NarrowName(const char* path) {
    if (path == nullptr) return std::nullopt;
    return tamo::NameFromNarrowCall(path);
}

const char* HeldOrNull(const std::optional<std::string>& name) { return name ? name->c_str() : nullptr; }

// A wide call's name: UTF-16 units, whatever type the system gives them.
const char16_t* WideUnits(const TAMO_WCHAR* path) {
    static_assert(sizeof(TAMO_WCHAR) == sizeof(char16_t), "UTF-16 units");
    return reinterpret_cast<const char16_t*>(path);
}

// Gives a wide call's name, as held, to `named`, null as null (for the
// call's own code); a name that no file can have goes to `refused`.
template <typename Named, typename Refused>
int32_t WithWideName(const TAMO_WCHAR* path, Named named, Refused refused) {
    if (path == nullptr) return named(nullptr);
    const std::optional<std::string> name = tamo::NameFromWideCall(WideUnits(path));
    return name ? named(name->c_str()) : refused();
}

// Runs an operation of the object that may allocate. An exception that
// escapes it (std::bad_alloc, or a resource of the system that ran out) is a
// failure like any other: the export returns 0 and leaves its own code.
template <typename Operation>
int32_t Guarded(TAMO_HANDLE handle, tamo::ResultCode outOfMemory, Operation operation) {
    if (handle == nullptr) return 0;
    try {
        return operation(*Menu(handle));
    } catch (...) {
        Menu(handle)->RecordFailure(outOfMemory);
        return 0;
    }
}

// Runs an operation that changes the menu and cannot throw, unless a Make
// runs on the handle: then it answers busyResult and changes nothing.
template <typename Operation>
int32_t ForwardedUnlessMaking(TAMO_HANDLE handle, int32_t busyResult, Operation operation) {
    static_assert(noexcept(operation(std::declval<CMakeMenu&>())), "an operation that may throw needs Guarded");
    if (handle == nullptr) return 0;
    CMakeMenu& menu = *Menu(handle);
    try {
        return menu.UnlessMaking(busyResult, [&] { return operation(menu); });
    } catch (...) {
        return busyResult;  // the object's lock failed: as if a Make ran
    }
}

// Guarded for an operation that changes the menu: while a Make runs it
// fails with the code of a call made during Make.
template <typename Operation>
int32_t GuardedUnlessMaking(TAMO_HANDLE handle, tamo::ResultCode outOfMemory, Operation operation) {
    return Guarded(handle, outOfMemory,
                   [&](CMakeMenu& menu) { return menu.UnlessMaking(0, [&] { return operation(menu); }); });
}

}  // namespace

extern "C" {

TAMO_HANDLE TAMOMAKEMENU_CALL TamoMakeMenu_Open(void) {
    const FloatingPointGuard floatingPoint;
    return new (std::nothrow) CMakeMenu();
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Close(TAMO_HANDLE handle) {
    const FloatingPointGuard floatingPoint;
    if (handle == nullptr) return 0;
    // A Make still running on another thread stops before the object goes.
    try {
        Menu(handle)->StopAndWaitForMake();
    } catch (...) {
    }
    delete Menu(handle);
    return 1;
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetBkPicture(TAMO_HANDLE handle, const char* path) {
    const FloatingPointGuard floatingPoint;
    return GuardedUnlessMaking(handle, tamo::code::kBkPictureOutOfMemory,
                   [&](CMakeMenu& menu) { return menu.SetBkPicture(HeldOrNull(NarrowName(path))); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_AddVideo(TAMO_HANDLE handle, const char* path,
                                               int32_t* videoNumber) {
    const FloatingPointGuard floatingPoint;
    return GuardedUnlessMaking(handle, tamo::code::kAddVideoOutOfMemory,
                   [&](CMakeMenu& menu) { return menu.AddVideo(HeldOrNull(NarrowName(path)), videoNumber); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoPos(TAMO_HANDLE handle, int32_t videoNumber,
                                                  int32_t top, int32_t left, int32_t width,
                                                  int32_t height) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 0, [&](CMakeMenu& menu) noexcept {
        return menu.SetVideoPos(videoNumber, top, left, width, height);
    });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetFrameSize(TAMO_HANDLE handle, int32_t width, int32_t height) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 1, [&](CMakeMenu& menu) noexcept { return menu.SetFrameSize(width, height); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetFrameRate(TAMO_HANDLE handle, float fps) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 1, [&](CMakeMenu& menu) noexcept { return menu.SetFrameRate(fps); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetCutTime(TAMO_HANDLE handle, int32_t unused, int32_t seconds) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 1, [&](CMakeMenu& menu) noexcept { return menu.SetCutTime(unused, seconds); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetOutputPath(TAMO_HANDLE handle, const char* path) {
    const FloatingPointGuard floatingPoint;
    return GuardedUnlessMaking(handle, tamo::code::kOutputPathOutOfMemory,
                   [&](CMakeMenu& menu) { return menu.SetOutputPath(HeldOrNull(NarrowName(path))); });
}

// Make's work. *closeOnReturn is the handle (or null) that the export
// closes as its last act: on Windows the export is make_export_win32.S,
// which lets the reference this call took on the library go only once its
// thread has left the library's code.
extern "C" int32_t TAMO_MAKE_BODY_CALL tamo_MakeBody(TAMO_HANDLE handle, void** closeOnReturn) noexcept {
    *closeOnReturn = nullptr;
    const FloatingPointGuard floatingPoint;
    if (handle == nullptr) return 0;
    CMakeMenu& menu = *Menu(handle);
    // Threads of the library's own run within this call: the library stays
    // loaded until this thread has returned from it, whatever FreeLibrary
    // another thread of the host calls meanwhile.
    tamo::platform::ModulePin pin(tamo::ResolveThreadCount(menu.Threads()) > 1);
    // One Make per menu: a second one, running or after the first, fails and
    // leaves the first one's file alone.
    const int32_t began = Guarded(handle, tamo::code::kMakeOutOfMemory, [](CMakeMenu& m) { return m.BeginMake() ? 1 : 0; });
    const int32_t result =
        began == 0 ? 0 : Guarded(handle, tamo::code::kMakeOutOfMemory, [](CMakeMenu& m) { return m.MakeMenu(); });
    // After a failure too, out of memory included; the trace allocates nothing.
    tamo::DebugTraceFormat("TamoMakeMenu_Make...err=0x%x", menu.LastError());
    if (began != 0) {
        try {
            menu.EndMake();  // the last touch of the object: Close may free it now
        } catch (...) {
        }
    }
    *closeOnReturn = pin.HandOn();
    return result;
}

#ifndef _WIN32
int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Make(TAMO_HANDLE handle) {
    void* nothingToClose = nullptr;
    return tamo_MakeBody(handle, &nothingToClose);
}
#endif

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetProgress(TAMO_HANDLE handle) {
    const FloatingPointGuard floatingPoint;
    return handle == nullptr ? 0 : Menu(handle)->Progress();
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Stop(TAMO_HANDLE handle) {
    const FloatingPointGuard floatingPoint;
    if (handle == nullptr) return 0;
    Menu(handle)->RequestStop();
    return 1;
}

uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetLastError(TAMO_HANDLE handle) {
    const FloatingPointGuard floatingPoint;
    return handle == nullptr ? 0 : Menu(handle)->LastError();
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetOutputPath(TAMO_HANDLE /*handle*/, int32_t /*unused*/) {
    const FloatingPointGuard floatingPoint;
    return 0;
}

// Interface 1.1.

uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetVersion(void) {
    const FloatingPointGuard floatingPoint;
    return kInterfaceVersion;
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoStart(TAMO_HANDLE handle, int32_t videoNumber,
                                                    int32_t milliseconds) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 0, [&](CMakeMenu& menu) noexcept { return menu.SetVideoStart(videoNumber, milliseconds); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoLoop(TAMO_HANDLE handle, int32_t videoNumber, int32_t on) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 0, [&](CMakeMenu& menu) noexcept { return menu.SetVideoLoop(videoNumber, on); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetAspectRatio(TAMO_HANDLE handle, int32_t numerator,
                                                     int32_t denominator) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 0, [&](CMakeMenu& menu) noexcept { return menu.SetAspectRatio(numerator, denominator); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetThreads(TAMO_HANDLE handle, int32_t count) {
    const FloatingPointGuard floatingPoint;
    return ForwardedUnlessMaking(handle, 0, [&](CMakeMenu& menu) noexcept { return menu.SetThreads(count); });
}

// Interface 1.2: a null name gives the narrow call's code for one, a name
// with a lone surrogate the refusal of a name no file has.

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetBkPictureW(TAMO_HANDLE handle, const TAMO_WCHAR* path) {
    const FloatingPointGuard floatingPoint;
    return GuardedUnlessMaking(handle, tamo::code::kBkPictureOutOfMemory, [&](CMakeMenu& menu) {
        return WithWideName(
            path, [&](const char* name) { return menu.SetBkPicture(name); },
            [&] { return menu.RefuseBkPictureName(); });
    });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_AddVideoW(TAMO_HANDLE handle, const TAMO_WCHAR* path,
                                                int32_t* videoNumber) {
    const FloatingPointGuard floatingPoint;
    return GuardedUnlessMaking(handle, tamo::code::kAddVideoOutOfMemory, [&](CMakeMenu& menu) {
        return WithWideName(
            path, [&](const char* name) { return menu.AddVideo(name, videoNumber); },
            [&] { return menu.RefuseVideoName(); });
    });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetOutputPathW(TAMO_HANDLE handle, const TAMO_WCHAR* path) {
    const FloatingPointGuard floatingPoint;
    return GuardedUnlessMaking(handle, tamo::code::kOutputPathOutOfMemory, [&](CMakeMenu& menu) {
        return WithWideName(
            path, [&](const char* name) { return menu.SetOutputPath(name); },
            [&] { return menu.RefuseOutputName(); });
    });
}

}  // extern "C"
