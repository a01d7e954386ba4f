/* A host as Visual C++ builds one: compiled for the MSVC target (clang-cl)
 * and linked by lld-link against the package's TamoMakeMenu.lib, with no C
 * run time (none comes with the cross tools), so it names the few kernel32
 * functions it calls itself. It makes a one-second 720x576 menu of
 * back.png and clip.avi in the current folder into menu.mpg, calling every
 * export of interfaces 1.0, 1.1 and 1.2 on the way, and prints
 * "result=R code=0x........" (exit status 0 when all answered as expected). */
#include "TamoMakeMenu.h"

typedef void* HandleType;
__declspec(dllimport) HandleType __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HandleType file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int status);

/* The MSVC target's marker that the program uses floating point. */
int _fltused = 0;

static void Print(const char* text) {
    unsigned long length = 0;
    unsigned long written = 0;
    while (text[length] != '\0') ++length;
    WriteFile(GetStdHandle((unsigned long)-11), text, length, &written, 0);
}

static void PrintHex(uint32_t value) {
    char digits[11];
    digits[0] = '0';
    digits[1] = 'x';
    for (int i = 0; i < 8; ++i) digits[2 + i] = "0123456789ABCDEF"[(value >> (28 - 4 * i)) & 0xF];
    digits[10] = '\0';
    Print(digits);
}

static int failures = 0;

static void Expect(int condition, const char* what) {
    if (!condition) {
        Print("msvc_host: ");
        Print(what);
        Print("\r\n");
        ++failures;
    }
}

void __stdcall HostMain(void) {
    int32_t number = 0;
    Expect(TamoMakeMenu_GetVersion() == 0x00010002u, "GetVersion");
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    Expect(handle != 0, "Open");
    Expect(TamoMakeMenu_SetFrameSize(handle, 720, 576) == 1, "SetFrameSize");
    Expect(TamoMakeMenu_SetBkPicture(handle, "back.png") == 1, "SetBkPicture");
    Expect(TamoMakeMenu_SetBkPictureW(handle, L"back.png") == 1, "SetBkPictureW");
    Expect(TamoMakeMenu_AddVideo(handle, "clip.avi", &number) == 1 && number == 1, "AddVideo");
    Expect(TamoMakeMenu_SetVideoPos(handle, number, 144, 180, 360, 288) == 1, "SetVideoPos");
    /* The same clip once more, in the same place. */
    Expect(TamoMakeMenu_AddVideoW(handle, L"clip.avi", &number) == 1 && number == 2, "AddVideoW");
    Expect(TamoMakeMenu_SetVideoPos(handle, number, 144, 180, 360, 288) == 1, "SetVideoPos");
    Expect(TamoMakeMenu_SetVideoStart(handle, number, 0) == 1, "SetVideoStart");
    Expect(TamoMakeMenu_SetVideoLoop(handle, number, 0) == 1, "SetVideoLoop");
    Expect(TamoMakeMenu_SetAspectRatio(handle, 4, 3) == 1, "SetAspectRatio");
    Expect(TamoMakeMenu_SetThreads(handle, 2) == 1, "SetThreads");
    Expect(TamoMakeMenu_SetFrameRate(handle, 25.0f) == 1, "SetFrameRate");
    Expect(TamoMakeMenu_SetCutTime(handle, 0, 1) == 1, "SetCutTime");
    Expect(TamoMakeMenu_SetOutputPath(handle, "unused.mpg") == 1, "SetOutputPath");
    Expect(TamoMakeMenu_SetOutputPathW(handle, L"menu.mpg") == 1, "SetOutputPathW");
    Expect(TamoMakeMenu_GetOutputPath(handle, 0) == 0, "GetOutputPath");
    const int32_t made = TamoMakeMenu_Make(handle);
    Expect(made == 1, "Make");
    Expect(TamoMakeMenu_GetProgress(handle) == 100, "GetProgress");
    Expect(TamoMakeMenu_Stop(handle) == 1, "Stop");
    const uint32_t code = TamoMakeMenu_GetLastError(handle);
    Expect(TamoMakeMenu_Close(handle) == 1, "Close");
    Print(made == 1 ? "result=1 code=" : "result=0 code=");
    PrintHex(code);
    Print("\r\n");
    ExitProcess(failures == 0 ? 0 : 1);
}
