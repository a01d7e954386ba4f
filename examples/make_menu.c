/* A small host of the TamoMakeMenu library, in C: renders a one-second
 * 720x576 menu with one video in the middle of the picture.
 *
 *   make_menu BACKGROUND VIDEO OUTPUT
 *
 * It makes the calls in the order the library expects and reads the result
 * code after any failure. It calls TamoMakeMenu_Make on its own thread and
 * waits; a host that shows progress runs Make on a worker thread and polls
 * TamoMakeMenu_GetProgress from another (make_menu.pas, make_menu.cs and
 * tamomakemenu do so). Exit status: 0 when Make succeeded, 1 when a call
 * failed, 2 for wrong arguments (an output that names one of the inputs
 * among them: the library would write over the file it reads). */
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <TamoMakeMenu.h>

enum { kWidth = 720, kHeight = 576, kSeconds = 1 };

/* Prints what failed with the library's code and gives the exit status. */
static int fail(TAMO_HANDLE menu, const char* what, const char* file) {
    fprintf(stderr, "make_menu: %s '%s' failed with code 0x%08X\n", what, file,
            (unsigned)TamoMakeMenu_GetLastError(menu));
    TamoMakeMenu_Close(menu);
    return 1;
}

/* 1 when both names exist and are one file, by whatever path or link. */
static int same_file(const char* first, const char* second) {
#ifdef _WIN32
    BY_HANDLE_FILE_INFORMATION info[2];
    const char* names[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        HANDLE file = CreateFileA(names[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        if (file == INVALID_HANDLE_VALUE) return 0;
        BOOL known = GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
        if (!known) return 0;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
#else
    struct stat a, b;
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: make_menu BACKGROUND VIDEO OUTPUT\n");
        return 2;
    }
    const char* background = argv[1];
    const char* video = argv[2];
    const char* output = argv[3];
    if (same_file(output, background) || same_file(output, video)) {
        fprintf(stderr, "make_menu: the output '%s' is one of the inputs; choose another name\n", output);
        return 2;
    }
    TAMO_HANDLE menu = TamoMakeMenu_Open();
    if (menu == NULL) {
        fprintf(stderr, "make_menu: out of memory\n");
        return 1;
    }
    /* The frame size comes first: the background is scaled when it is set. */
    TamoMakeMenu_SetFrameSize(menu, kWidth, kHeight);
    if (!TamoMakeMenu_SetBkPicture(menu, background)) return fail(menu, "background", background);

    int32_t number = 0;
    if (!TamoMakeMenu_AddVideo(menu, video, &number)) return fail(menu, "video", video);
    /* Half the picture's width and height, in its middle. Mind the order:
     * top (the row) before left (the column). */
    if (!TamoMakeMenu_SetVideoPos(menu, number, kHeight / 4, kWidth / 4, kWidth / 2, kHeight / 2)) {
        return fail(menu, "placing video", video);
    }
    TamoMakeMenu_SetFrameRate(menu, 25.0f);
    TamoMakeMenu_SetCutTime(menu, 0, kSeconds);
    if (!TamoMakeMenu_SetOutputPath(menu, output)) return fail(menu, "output", output);
    if (!TamoMakeMenu_Make(menu)) return fail(menu, "rendering", output);

    /* Closing the handle closes the output file. */
    TamoMakeMenu_Close(menu);
    printf("make_menu: wrote %s\n", output);
    return 0;
}
