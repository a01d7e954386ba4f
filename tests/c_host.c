/* A host written in C: links against the shared library through its header
 * and calls every export once, and finds those of interface 1.1 at run time
 * too, as a host that must also run against a 1.0 library does. The wide
 * calls of 1.2 take their names as UTF-16 on every system. */
#include <stdio.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "TamoMakeMenu.h"

/* One handle is taken through the interface in a fixed order, and each answer is compared with a
   known value. No call in the sequence succeeds in adding a background or a video, and the later
   checks rely on that: calls that need one must fail with their own error code. A failed check is
   counted here and the run goes on, so a single run reports every mismatch. */
static int failures = 0;

/* The condition is worked out before the function is entered, so the library call inside it is
   made whatever the outcome. */
static void expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "c_host: %s\n", what);
        ++failures;
    }
}

int main(void) {
    /* A marker value: if it is still -1 after a failed AddVideo, nothing was written through the
       pointer. */
    int32_t number = -1;
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    expect(handle != NULL, "Open gave no handle");
    expect(TamoMakeMenu_SetFrameSize(handle, 720, 576) == 1, "SetFrameSize");
    expect(TamoMakeMenu_SetBkPicture(handle, NULL) == 0, "SetBkPicture(NULL) succeeded");
    expect(TamoMakeMenu_GetLastError(handle) == 0x008BB002u, "SetBkPicture(NULL) code");
    expect(TamoMakeMenu_AddVideo(handle, NULL, &number) == 0, "AddVideo(NULL) succeeded");
    expect(number == -1, "AddVideo wrote a number on failure");
    /* The AddVideo before this failed, so number 1 names no video. */
    expect(TamoMakeMenu_SetVideoPos(handle, 1, 0, 0, 64, 48) == 0, "SetVideoPos without video");
    expect(TamoMakeMenu_SetFrameRate(handle, 25.0f) == 1, "SetFrameRate");
    expect(TamoMakeMenu_SetCutTime(handle, 0, 5) == 1, "SetCutTime");
    expect(TamoMakeMenu_SetOutputPath(handle, "menu.mpg") == 1, "SetOutputPath");
    /* Nothing is being made at this point, and Stop must still answer 1. */
    expect(TamoMakeMenu_Stop(handle) == 1, "Stop");
    /* The output path is set by now, so the missing background is what is left for Make to refuse. */
    expect(TamoMakeMenu_Make(handle) == 0, "Make without background succeeded");
    expect(TamoMakeMenu_GetLastError(handle) == 0x02A8B001u, "Make code");
    expect(TamoMakeMenu_GetProgress(handle) == 0, "GetProgress");
    expect(TamoMakeMenu_GetOutputPath(handle, 0) == 0, "GetOutputPath");

    /* Interface 1.1. */
    typedef uint32_t(TAMOMAKEMENU_CALL * GetVersionFunction)(void);
#ifdef _WIN32
    /* The program is linked against the library, so the module is already loaded; GetModuleHandleA
       adds no reference, and there is nothing to free. */
    GetVersionFunction getVersion =
        (GetVersionFunction)GetProcAddress(GetModuleHandleA("TamoMakeMenu.dll"), "TamoMakeMenu_GetVersion");
#else
    /* RTLD_DEFAULT also searches the libraries the program was linked with, so no dlopen is
       needed. */
    GetVersionFunction getVersion = (GetVersionFunction)dlsym(RTLD_DEFAULT, "TamoMakeMenu_GetVersion");
#endif
    expect(getVersion != NULL, "GetVersion not found at run time");
    /* The null test keeps a missing function from being called; it then counts as two failures,
       one here and one above. */
    expect(getVersion != NULL && getVersion() == 0x00010002u, "GetVersion found at run time");
    expect(TamoMakeMenu_GetVersion() == 0x00010002u, "GetVersion");
    expect(TamoMakeMenu_SetVideoStart(handle, 1, 500) == 0, "SetVideoStart without video");
    expect(TamoMakeMenu_GetLastError(handle) == 0x0222B002u, "SetVideoStart code");
    expect(TamoMakeMenu_SetVideoLoop(handle, 1, 1) == 0, "SetVideoLoop without video");
    expect(TamoMakeMenu_GetLastError(handle) == 0x0224B002u, "SetVideoLoop code");
    expect(TamoMakeMenu_SetAspectRatio(handle, 16, 9) == 1, "SetAspectRatio 16:9");
    expect(TamoMakeMenu_SetAspectRatio(handle, 5, 4) == 0, "SetAspectRatio 5:4 accepted");
    expect(TamoMakeMenu_GetLastError(handle) == 0x0225B002u, "SetAspectRatio code");
    expect(TamoMakeMenu_SetThreads(handle, 2) == 1, "SetThreads 2");
    expect(TamoMakeMenu_SetThreads(handle, -1) == 0, "SetThreads -1 accepted");
    expect(TamoMakeMenu_GetLastError(handle) == 0x0226B002u, "SetThreads code");
    /* The results are checked without GetLastError, as there is no handle to ask. The chain stops
       at the first setter that answers anything but 0. */
    expect(TamoMakeMenu_SetVideoStart(NULL, 1, 0) == 0 && TamoMakeMenu_SetVideoLoop(NULL, 1, 0) == 0 &&
               TamoMakeMenu_SetAspectRatio(NULL, 4, 3) == 0 && TamoMakeMenu_SetThreads(NULL, 1) == 0,
           "a new setter with a null handle");

    /* Interface 1.2: null names as the narrow calls' null names; a lone
     * surrogate names no file. */
    static const TAMO_WCHAR loneSurrogate[] = {'a', 0xD800, '.', 'm', 'p', 'g', 0};
    /* A valid pair is a high unit (D800 to DBFF) followed by a low one (DC00 to DFFF). Here the
       low unit comes first, with no high one before it; in the array above, the high unit is
       followed by a full stop. */
    static const TAMO_WCHAR loneLow[] = {0xDC00, 'a', '.', 'a', 'v', 'i', 0};
    /* The high unit is followed by the terminating 0, so a converter that looks for its partner
       must not step past the end. */
    static const TAMO_WCHAR highAtTheEnd[] = {'a', '.', 'a', 'v', 'i', 0xDBFF, 0};
    /* Set again so that the wide checks do not depend on what the narrow AddVideo did. */
    number = -1;
    expect(TamoMakeMenu_SetBkPictureW(handle, NULL) == 0 && TamoMakeMenu_GetLastError(handle) == 0x008BB002u,
           "SetBkPictureW(NULL)");
    expect(TamoMakeMenu_AddVideoW(handle, NULL, &number) == 0 && TamoMakeMenu_GetLastError(handle) == 0x00B9B002u,
           "AddVideoW(NULL)");
    expect(TamoMakeMenu_SetOutputPathW(handle, NULL) == 0 && TamoMakeMenu_GetLastError(handle) == 0x029AB002u,
           "SetOutputPathW(NULL)");
    /* The code differs from the one for a null name, 0x008BB002, so the two refusals can be told
       apart. */
    expect(TamoMakeMenu_SetBkPictureW(handle, loneSurrogate) == 0 &&
               TamoMakeMenu_GetLastError(handle) == 0x00B6B001u, "SetBkPictureW, a lone surrogate");
    expect(TamoMakeMenu_AddVideoW(handle, loneSurrogate, &number) == 0 &&
               TamoMakeMenu_GetLastError(handle) == 0x00C2B002u && number == -1, "AddVideoW, a lone surrogate");
    expect(TamoMakeMenu_AddVideoW(handle, loneLow, &number) == 0 && TamoMakeMenu_GetLastError(handle) == 0x00C2B002u,
           "AddVideoW, a low surrogate alone");
    expect(TamoMakeMenu_AddVideoW(handle, highAtTheEnd, &number) == 0 &&
               TamoMakeMenu_GetLastError(handle) == 0x00C2B002u, "AddVideoW, a high surrogate at the end");
    /* SetOutputPathW takes any other name: these it refuses. */
    expect(TamoMakeMenu_SetOutputPathW(handle, loneLow) == 0 && TamoMakeMenu_GetLastError(handle) == 0x02DDB001u,
           "SetOutputPathW, a low surrogate alone");
    expect(TamoMakeMenu_SetOutputPathW(handle, highAtTheEnd) == 0 &&
               TamoMakeMenu_GetLastError(handle) == 0x02DDB001u, "SetOutputPathW, a high surrogate at the end");
    expect(TamoMakeMenu_SetOutputPathW(handle, loneSurrogate) == 0 &&
               TamoMakeMenu_GetLastError(handle) == 0x02DDB001u, "SetOutputPathW, a lone surrogate");
    /* AddVideoW also gets a null number pointer here, so the null handle has to be refused without
       writing a number. */
    expect(TamoMakeMenu_SetBkPictureW(NULL, loneSurrogate) == 0 && TamoMakeMenu_AddVideoW(NULL, loneSurrogate, NULL) == 0 &&
               TamoMakeMenu_SetOutputPathW(NULL, loneSurrogate) == 0, "a wide call with a null handle");
    expect(TamoMakeMenu_Close(handle) == 1, "Close");
    if (failures == 0) printf("c_host: all exports answered as expected\n");
    /* The count itself is not returned: POSIX keeps only the low eight bits of an exit status, so
       256 failures would read as success. */
    return failures == 0 ? 0 : 1;
}
