/* A small host of the TamoMakeMenu library, in C: renders a 352x288 menu
 * with up to four videos, one in each quarter of the picture.
 *
 *   make_menu BACKGROUND OUTPUT SECONDS VIDEO [VIDEO [VIDEO [VIDEO]]]
 *
 * It makes the calls in the order the library expects and reads the result
 * code after any failure. It calls TamoMakeMenu_Make on its own thread and
 * waits; a host that shows progress runs Make on a worker thread and polls
 * TamoMakeMenu_GetProgress from another (tamomakemenu does so). */
#include <stdio.h>
#include <stdlib.h>

#include <TamoMakeMenu.h>

enum { kWidth = 352, kHeight = 288, kMargin = 8, kMaxVideos = 4 };

/* Prints what failed with the library's code and gives the exit status. */
static int fail(TAMO_HANDLE menu, const char* what, const char* file) {
    fprintf(stderr, "make_menu: %s '%s' failed with code 0x%08X\n", what, file,
            (unsigned)TamoMakeMenu_GetLastError(menu));
    TamoMakeMenu_Close(menu);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 5 || argc > 4 + kMaxVideos || atoi(argv[3]) < 1) {
        fprintf(stderr, "usage: make_menu BACKGROUND OUTPUT SECONDS VIDEO [VIDEO [VIDEO [VIDEO]]]\n");
        return 2;
    }
    TAMO_HANDLE menu = TamoMakeMenu_Open();
    if (menu == NULL) {
        fprintf(stderr, "make_menu: out of memory\n");
        return 1;
    }
    /* The frame size comes first: the background is scaled when it is set. */
    TamoMakeMenu_SetFrameSize(menu, kWidth, kHeight);
    if (!TamoMakeMenu_SetBkPicture(menu, argv[1])) return fail(menu, "background", argv[1]);

    const int cellWidth = (kWidth - 3 * kMargin) / 2 / 4 * 4;
    const int cellHeight = (kHeight - 3 * kMargin) / 2 / 4 * 4;
    for (int index = 0; index < argc - 4; ++index) {
        const char* path = argv[4 + index];
        int32_t number = 0;
        if (!TamoMakeMenu_AddVideo(menu, path, &number)) return fail(menu, "video", path);
        const int left = kMargin + (index % 2) * (cellWidth + kMargin);
        const int top = kMargin + (index / 2) * (cellHeight + kMargin);
        /* Mind the order: top (the row) before left (the column). */
        if (!TamoMakeMenu_SetVideoPos(menu, number, top, left, cellWidth, cellHeight)) {
            return fail(menu, "placing video", path);
        }
    }
    TamoMakeMenu_SetFrameRate(menu, 25.0f);
    TamoMakeMenu_SetCutTime(menu, 0, atoi(argv[3]));
    if (!TamoMakeMenu_SetOutputPath(menu, argv[2])) return fail(menu, "output", argv[2]);
    if (!TamoMakeMenu_Make(menu)) return fail(menu, "rendering", argv[2]);

    /* Closing the handle closes the output file. */
    TamoMakeMenu_Close(menu);
    printf("make_menu: wrote %s\n", argv[2]);
    return 0;
}
