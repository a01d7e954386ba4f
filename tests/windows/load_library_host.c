/* A Windows host as the library's users write them: it loads the DLL with
 * LoadLibrary and calls it through GetProcAddress with __stdcall pointers,
 * runs Make on a worker thread and polls the progress meanwhile.
 *
 *   load_library_host DLL render BACKGROUND OUTPUT VIDEO...
 *       renders a 720x480 menu of 3 seconds at 29.97 frames per second, the
 *       videos side by side in rectangles of 160x120 from (40,180) on;
 *   load_library_host DLL add FILE
 *       opens FILE as a video;
 *   load_library_host DLL background FILE
 *       opens FILE as the background picture;
 *   load_library_host DLL make-empty
 *       calls Make with no video (it fails; the trace shows its code).
 *
 * Prints "result=R code=0xC" for the last call and exits 0 when R is 1. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef void* Handle;
typedef Handle(WINAPI* OpenFunction)(void);
typedef int(WINAPI* CloseFunction)(Handle);
typedef int(WINAPI* HandleFunction)(Handle);
typedef int(WINAPI* PathFunction)(Handle, const char*);
typedef int(WINAPI* AddVideoFunction)(Handle, const char*, int*);
typedef int(WINAPI* SetVideoPosFunction)(Handle, int, int, int, int, int);
typedef int(WINAPI* SetFrameSizeFunction)(Handle, int, int);
typedef int(WINAPI* SetFrameRateFunction)(Handle, float);
typedef int(WINAPI* SetCutTimeFunction)(Handle, int, int);
typedef unsigned int(WINAPI* GetLastErrorFunction)(Handle);

/* Filled once by Load before the first library call and only read after that, by the main thread
   and the worker. The DLL is not unloaded, so the pointers stay valid until the process ends. */
static struct {
    OpenFunction Open;
    CloseFunction Close;
    PathFunction SetBkPicture, SetOutputPath;
    AddVideoFunction AddVideo;
    SetVideoPosFunction SetVideoPos;
    SetFrameSizeFunction SetFrameSize;
    SetFrameRateFunction SetFrameRate;
    SetCutTimeFunction SetCutTime;
    HandleFunction Make, GetProgress, Stop;
    /* The library's own error code, taken per handle; the bare GetLastError elsewhere is the one
       of Windows. */
    GetLastErrorFunction GetLastError;
} g_library;

/* A missing export ends the process with code 3, so Load needs no checks of its own and leaves no
   null pointer in g_library. */
static FARPROC Find(HMODULE module, const char* name) {
    FARPROC function = GetProcAddress(module, name);
    if (function == NULL) {
        fprintf(stderr, "load_library_host: the DLL has no export %s\n", name);
        ExitProcess(3);
    }
    return function;
}

static void Load(const char* path) {
    HMODULE module = LoadLibraryA(path);
    if (module == NULL) {
        fprintf(stderr, "load_library_host: LoadLibrary(%s) failed: %lu\n", path, GetLastError());
        ExitProcess(3);
    }
    g_library.Open = (OpenFunction)Find(module, "TamoMakeMenu_Open");
    g_library.Close = (CloseFunction)Find(module, "TamoMakeMenu_Close");
    g_library.SetBkPicture = (PathFunction)Find(module, "TamoMakeMenu_SetBkPicture");
    g_library.SetOutputPath = (PathFunction)Find(module, "TamoMakeMenu_SetOutputPath");
    g_library.AddVideo = (AddVideoFunction)Find(module, "TamoMakeMenu_AddVideo");
    g_library.SetVideoPos = (SetVideoPosFunction)Find(module, "TamoMakeMenu_SetVideoPos");
    g_library.SetFrameSize = (SetFrameSizeFunction)Find(module, "TamoMakeMenu_SetFrameSize");
    g_library.SetFrameRate = (SetFrameRateFunction)Find(module, "TamoMakeMenu_SetFrameRate");
    g_library.SetCutTime = (SetCutTimeFunction)Find(module, "TamoMakeMenu_SetCutTime");
    g_library.Make = (HandleFunction)Find(module, "TamoMakeMenu_Make");
    g_library.GetProgress = (HandleFunction)Find(module, "TamoMakeMenu_GetProgress");
    g_library.Stop = (HandleFunction)Find(module, "TamoMakeMenu_Stop");
    g_library.GetLastError = (GetLastErrorFunction)Find(module, "TamoMakeMenu_GetLastError");
}

/* Callers make the library call in the argument, so it has finished before its code is fetched.
   The result comes back unchanged, which lets Render test it in place; a render prints one line
   for each step reported this way. */
static int Report(Handle handle, int result) {
    printf("result=%d code=0x%08X\n", result, g_library.GetLastError(handle));
    fflush(stdout);
    return result;
}

/* The int result travels as the thread's exit code, and Render casts it back. */
static DWORD WINAPI MakeOnWorker(LPVOID handle) { return (DWORD)g_library.Make(handle); }

/* Stops at the first reported step that returns 0 and hands that 0 to main, which still closes the
   handle. */
static int Render(Handle handle, int argc, char** argv) {
    int index;
    g_library.SetFrameSize(handle, 720, 480);
    if (!Report(handle, g_library.SetBkPicture(handle, argv[3]))) return 0;
    for (index = 5; index < argc; ++index) {
        int number = 0;
        /* Steps of 170 leave 10 pixels between rectangles 160 wide: 40, 210, 380, 550. The fourth
           ends at 710, inside the 720 wide frame; a fifth would start at 720, just outside it. */
        const int left = 40 + (index - 5) * 170;
        if (!Report(handle, g_library.AddVideo(handle, argv[index], &number))) return 0;
        if (!Report(handle, g_library.SetVideoPos(handle, number, 180, left, 160, 120))) return 0;
    }
    g_library.SetFrameRate(handle, 29.97f);
    g_library.SetCutTime(handle, 0, 3);
    if (!Report(handle, g_library.SetOutputPath(handle, argv[4]))) return 0;

    HANDLE worker = CreateThread(NULL, 0, MakeOnWorker, handle, 0, NULL);
    DWORD made = 0;
    int lastProgress = -1;
    /* The wait doubles as the polling interval: it times out after 20 ms while the worker runs and
       returns at once when it ends. */
    while (WaitForSingleObject(worker, 20) == WAIT_TIMEOUT) {
        const int progress = g_library.GetProgress(handle);
        /* A step back is only noted on standard error; the result stays as it is. Starting from -1
           lets a first reading of 0 pass. */
        if (progress < lastProgress) fprintf(stderr, "load_library_host: progress went back\n");
        lastProgress = progress;
    }
    /* The exit code has to be fetched while the thread's handle is still open. */
    GetExitCodeThread(worker, &made);
    CloseHandle(worker);
    printf("progress=%d\n", g_library.GetProgress(handle));
    return Report(handle, (int)made);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: load_library_host DLL render|add|background|make-empty ...\n");
        return 2;
    }
    Load(argv[1]);
    Handle handle = g_library.Open();
    int result = 0;
    if (strcmp(argv[2], "render") == 0 && argc >= 6) {
        result = Render(handle, argc, argv);
    } else if (strcmp(argv[2], "add") == 0 && argc == 4) {
        int number = 0;
        result = Report(handle, g_library.AddVideo(handle, argv[3], &number));
    } else if (strcmp(argv[2], "background") == 0 && argc == 4) {
        result = Report(handle, g_library.SetBkPicture(handle, argv[3]));
    } else if (strcmp(argv[2], "make-empty") == 0) {
        result = Report(handle, g_library.Make(handle));
    } else {
        fprintf(stderr, "load_library_host: bad arguments\n");
        return 2;
    }
    g_library.Close(handle);
    return result == 1 ? 0 : 1;
}
