/* A host that lets the DLL go too early: it loads it with LoadLibrary,
 * starts a Make on four threads on a worker thread, and calls FreeLibrary
 * while the menu renders. The DLL stays until the Make has returned, and
 * goes afterwards.
 *
 *   free_library_host DLL BACKGROUND VIDEO OUTPUT
 *
 * Prints "made=R unloaded=U" (R is what Make returned) and exits 0 when Make
 * returned 0 or 1 and the DLL was unloaded after it. */
#include <stdio.h>
#include <windows.h>

typedef void* Handle;
typedef Handle(WINAPI* OpenFunction)(void);
typedef int(WINAPI* HandleFunction)(Handle);
typedef int(WINAPI* PathFunction)(Handle, const char*);
typedef int(WINAPI* AddVideoFunction)(Handle, const char*, int*);
typedef int(WINAPI* SetVideoPosFunction)(Handle, int, int, int, int, int);
typedef int(WINAPI* TwoIntegersFunction)(Handle, int, int);
typedef int(WINAPI* SetThreadsFunction)(Handle, int);

static HandleFunction g_make;

static FARPROC Find(HMODULE module, const char* name) {
    FARPROC function = GetProcAddress(module, name);
    if (function == NULL) {
        fprintf(stderr, "free_library_host: the DLL has no export %s\n", name);
        ExitProcess(3);
    }
    return function;
}

static DWORD WINAPI MakeOnWorker(LPVOID handle) { return (DWORD)g_make(handle); }

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: free_library_host DLL BACKGROUND VIDEO OUTPUT\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == NULL) {
        fprintf(stderr, "free_library_host: LoadLibrary(%s) failed: %lu\n", argv[1], GetLastError());
        return 3;
    }
    const OpenFunction open = (OpenFunction)Find(module, "TamoMakeMenu_Open");
    const PathFunction setBkPicture = (PathFunction)Find(module, "TamoMakeMenu_SetBkPicture");
    const PathFunction setOutputPath = (PathFunction)Find(module, "TamoMakeMenu_SetOutputPath");
    const AddVideoFunction addVideo = (AddVideoFunction)Find(module, "TamoMakeMenu_AddVideo");
    const SetVideoPosFunction setVideoPos = (SetVideoPosFunction)Find(module, "TamoMakeMenu_SetVideoPos");
    const TwoIntegersFunction setFrameSize = (TwoIntegersFunction)Find(module, "TamoMakeMenu_SetFrameSize");
    const TwoIntegersFunction setCutTime = (TwoIntegersFunction)Find(module, "TamoMakeMenu_SetCutTime");
    const SetThreadsFunction setThreads = (SetThreadsFunction)Find(module, "TamoMakeMenu_SetThreads");
    const HandleFunction getProgress = (HandleFunction)Find(module, "TamoMakeMenu_GetProgress");
    g_make = (HandleFunction)Find(module, "TamoMakeMenu_Make");

    Handle handle = open();
    int number = 0;
    setFrameSize(handle, 1280, 720);
    if (!setBkPicture(handle, argv[2]) || !addVideo(handle, argv[3], &number) ||
        !setVideoPos(handle, number, 0, 0, 1280, 720) || !setThreads(handle, 4) || !setOutputPath(handle, argv[4])) {
        fprintf(stderr, "free_library_host: the menu could not be set up\n");
        return 3;
    }
    setCutTime(handle, 0, 30);
    HANDLE worker = CreateThread(NULL, 0, MakeOnWorker, handle, 0, NULL);
    while (getProgress(handle) < 1 && WaitForSingleObject(worker, 5) == WAIT_TIMEOUT) {
    }
    /* From here on nothing of the DLL's may be called. */
    FreeLibrary(module);
    DWORD made = 0;
    WaitForSingleObject(worker, INFINITE);
    GetExitCodeThread(worker, &made);
    CloseHandle(worker);
    int unloaded = 0;
    for (int tries = 0; tries < 2000 && !unloaded; ++tries) {
        HMODULE still = NULL;
        unloaded = !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, argv[1], &still);
        if (!unloaded) Sleep(10);
    }
    printf("made=%lu unloaded=%d\n", made, unloaded);
    fflush(stdout);
    return (made == 0 || made == 1) && unloaded ? 0 : 1;
}
