/* A host in C that renders a 352x288 menu of up to four videos, built twice:
 * against the interface 1.0 of the header (TAMOMAKEMENU_TARGET_VERSION
 * 0x00010000), calling the fourteen functions only, and against 1.1, calling
 * the new setters too, at the values given on the command line.
 *
 *   interface_host OUTPUT BACKGROUND SECONDS START_MS LOOP THREADS VIDEO...
 *
 * The 1.0 build ignores START_MS, LOOP and THREADS. */
#include <stdio.h>
#include <stdlib.h>

#include "TamoMakeMenu.h"

enum { kWidth = 352, kHeight = 288, kMaxVideos = 4 };

static int fail(TAMO_HANDLE menu, const char* what) {
    fprintf(stderr, "interface_host: %s failed with code 0x%08X\n", what, (unsigned)TamoMakeMenu_GetLastError(menu));
    TamoMakeMenu_Close(menu);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 8 || argc > 7 + kMaxVideos) {
        fprintf(stderr, "usage: interface_host OUTPUT BACKGROUND SECONDS START_MS LOOP THREADS VIDEO...\n");
        return 2;
    }
    TAMO_HANDLE menu = TamoMakeMenu_Open();
    if (menu == NULL) return 1;
    TamoMakeMenu_SetFrameSize(menu, kWidth, kHeight);
    if (!TamoMakeMenu_SetBkPicture(menu, argv[2])) return fail(menu, "background");
    for (int index = 0; index < argc - 7; ++index) {
        int32_t number = 0;
        if (!TamoMakeMenu_AddVideo(menu, argv[7 + index], &number)) return fail(menu, "video");
        const int top = 16 + (index / 2) * 136, left = 16 + (index % 2) * 168;
        if (!TamoMakeMenu_SetVideoPos(menu, number, top, left, 152, 120)) return fail(menu, "placing a video");
#if TAMOMAKEMENU_TARGET_VERSION >= 0x00010001
        if (!TamoMakeMenu_SetVideoStart(menu, number, atoi(argv[4]))) return fail(menu, "start");
        if (!TamoMakeMenu_SetVideoLoop(menu, number, atoi(argv[5]))) return fail(menu, "loop");
#endif
    }
#if TAMOMAKEMENU_TARGET_VERSION >= 0x00010001
    if (!TamoMakeMenu_SetThreads(menu, atoi(argv[6]))) return fail(menu, "threads");
#endif
    TamoMakeMenu_SetFrameRate(menu, 25.0f);
    TamoMakeMenu_SetCutTime(menu, 0, atoi(argv[3]));
    if (!TamoMakeMenu_SetOutputPath(menu, argv[1])) return fail(menu, "output");
    if (!TamoMakeMenu_Make(menu)) return fail(menu, "rendering");
    TamoMakeMenu_Close(menu);
    return 0;
}
