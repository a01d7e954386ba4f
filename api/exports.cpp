// The exported functions, the fourteen of interface 1.0 and the five of 1.1:
// each forwards to the CMakeMenu behind the handle, and answers 0 for a null
// handle. No exception crosses this boundary.
#include "api/TamoMakeMenu.h"

#include <new>
#include <utility>

#include "base/debug_trace.h"
#include "menu/menu_maker.h"

using tamo::CMakeMenu;

namespace {

constexpr uint32_t kInterfaceVersion = (1u << 16) | 1u;  // 1.1

CMakeMenu* Menu(TAMO_HANDLE handle) { return static_cast<CMakeMenu*>(handle); }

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

// Runs an operation that allocates nothing and cannot throw.
template <typename Operation>
int32_t Forwarded(TAMO_HANDLE handle, Operation operation) {
    static_assert(noexcept(operation(std::declval<CMakeMenu&>())), "an operation that may throw needs Guarded");
    return handle == nullptr ? 0 : operation(*Menu(handle));
}

}  // namespace

extern "C" {

TAMO_HANDLE TAMOMAKEMENU_CALL TamoMakeMenu_Open(void) {
    return new (std::nothrow) CMakeMenu();
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Close(TAMO_HANDLE handle) {
    if (handle == nullptr) return 0;
    delete Menu(handle);
    return 1;
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetBkPicture(TAMO_HANDLE handle, const char* path) {
    return Guarded(handle, tamo::code::kBkPictureOutOfMemory,
                   [&](CMakeMenu& menu) { return menu.SetBkPicture(path); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_AddVideo(TAMO_HANDLE handle, const char* path,
                                               int32_t* videoNumber) {
    return Guarded(handle, tamo::code::kAddVideoOutOfMemory,
                   [&](CMakeMenu& menu) { return menu.AddVideo(path, videoNumber); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoPos(TAMO_HANDLE handle, int32_t videoNumber,
                                                  int32_t top, int32_t left, int32_t width,
                                                  int32_t height) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept {
        return menu.SetVideoPos(videoNumber, top, left, width, height);
    });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetFrameSize(TAMO_HANDLE handle, int32_t width, int32_t height) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetFrameSize(width, height); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetFrameRate(TAMO_HANDLE handle, float fps) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetFrameRate(fps); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetCutTime(TAMO_HANDLE handle, int32_t unused, int32_t seconds) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetCutTime(unused, seconds); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetOutputPath(TAMO_HANDLE handle, const char* path) {
    return Guarded(handle, tamo::code::kOutputPathOutOfMemory,
                   [&](CMakeMenu& menu) { return menu.SetOutputPath(path); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Make(TAMO_HANDLE handle) {
    const int32_t result =
        Guarded(handle, tamo::code::kMakeOutOfMemory, [](CMakeMenu& menu) { return menu.MakeMenu(); });
    // After a failure too, out of memory included; the trace allocates nothing.
    if (handle != nullptr) tamo::DebugTraceFormat("TamoMakeMenu_Make...err=0x%x", Menu(handle)->LastError());
    return result;
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetProgress(TAMO_HANDLE handle) {
    return handle == nullptr ? 0 : Menu(handle)->Progress();
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Stop(TAMO_HANDLE handle) {
    if (handle == nullptr) return 0;
    Menu(handle)->RequestStop();
    return 1;
}

uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetLastError(TAMO_HANDLE handle) {
    return handle == nullptr ? 0 : Menu(handle)->LastError();
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetOutputPath(TAMO_HANDLE /*handle*/, int32_t /*unused*/) {
    return 0;
}

// Interface 1.1.

uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetVersion(void) { return kInterfaceVersion; }

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoStart(TAMO_HANDLE handle, int32_t videoNumber,
                                                    int32_t milliseconds) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetVideoStart(videoNumber, milliseconds); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoLoop(TAMO_HANDLE handle, int32_t videoNumber, int32_t on) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetVideoLoop(videoNumber, on); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetAspectRatio(TAMO_HANDLE handle, int32_t numerator,
                                                     int32_t denominator) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetAspectRatio(numerator, denominator); });
}

int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetThreads(TAMO_HANDLE handle, int32_t count) {
    return Forwarded(handle, [&](CMakeMenu& menu) noexcept { return menu.SetThreads(count); });
}

}  // extern "C"
