/* A host in C that passes its file names through the wide calls of
 * interface 1.2 (or, asked to, through the narrow ones), as hosts do that
 * hold names in UTF-16: on Windows it takes its command line as UTF-16,
 * elsewhere it makes UTF-16 of its UTF-8 arguments itself.
 *
 *   wide_names_host wide|narrow OUTPUT BACKGROUND VIDEO...
 *
 * Renders a 352x288 menu of 2 seconds at 25 frames per second, up to four
 * videos in rectangles of 152x120 at (16,16), (16,184), (152,16), (152,184)
 * (top, left), and prints "result=R code=0x........" for the last call
 * (on Windows after "code page N", the system's ANSI code page). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "TamoMakeMenu.h"

enum { kMaxVideos = 4 };

/* The UTF-16 form of every argument: the system's own on Windows; elsewhere
 * made from UTF-8 (which these tests' names are). Freed by FreeWide. */
static TAMO_WCHAR** WideArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    (void)argv;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    return count == argc ? wide : NULL;
#else
    TAMO_WCHAR** wide = calloc((size_t)argc, sizeof *wide);
    for (int index = 0; index < argc; ++index) {
        const unsigned char* text = (const unsigned char*)argv[index];
        size_t length = 0;
        wide[index] = calloc(strlen(argv[index]) + 1, sizeof **wide);
        while (*text != 0) {
            unsigned long code = *text++;
            int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            if (more > 0) code &= 0x3Fu >> more;
            for (; more > 0 && *text != 0; --more, ++text) code = (code << 6) | (*text & 0x3Fu);
            if (code >= 0x10000) {
                code -= 0x10000;
                wide[index][length++] = (TAMO_WCHAR)(0xD800 | (code >> 10));
                wide[index][length++] = (TAMO_WCHAR)(0xDC00 | (code & 0x3FF));
            } else {
                wide[index][length++] = (TAMO_WCHAR)code;
            }
        }
    }
    return wide;
#endif
}

static void FreeWide(int argc, TAMO_WCHAR** wide) {
#ifdef _WIN32
    (void)argc;
    LocalFree(wide);
#else
    for (int index = 0; index < argc; ++index) free(wide[index]);
    free(wide);
#endif
}

static int Report(TAMO_HANDLE menu, int result) {
    printf("result=%d code=0x%08X\n", result, (unsigned)TamoMakeMenu_GetLastError(menu));
    fflush(stdout);
    return result;
}

int main(int argc, char** argv) {
    if (argc < 5 || argc > 4 + kMaxVideos || (strcmp(argv[1], "wide") != 0 && strcmp(argv[1], "narrow") != 0)) {
        fprintf(stderr, "usage: wide_names_host wide|narrow OUTPUT BACKGROUND VIDEO...\n");
        return 2;
    }
    const int wide = strcmp(argv[1], "wide") == 0;
#ifdef _WIN32
    printf("code page %u\n", GetACP());
#endif
    TAMO_WCHAR** names = WideArguments(argc, argv);
    TAMO_HANDLE menu = TamoMakeMenu_Open();
    int result = menu != NULL && names != NULL;
    TamoMakeMenu_SetFrameSize(menu, 352, 288);
    result = result && Report(menu, wide ? TamoMakeMenu_SetBkPictureW(menu, names[3])
                                         : TamoMakeMenu_SetBkPicture(menu, argv[3]));
    for (int index = 4; result && index < argc; ++index) {
        int32_t number = 0;
        const int slot = index - 4;
        result = Report(menu, wide ? TamoMakeMenu_AddVideoW(menu, names[index], &number)
                                   : TamoMakeMenu_AddVideo(menu, argv[index], &number)) &&
                 TamoMakeMenu_SetVideoPos(menu, number, 16 + (slot / 2) * 136, 16 + (slot % 2) * 168, 152, 120);
    }
    TamoMakeMenu_SetFrameRate(menu, 25.0f);
    TamoMakeMenu_SetCutTime(menu, 0, 2);
    result = result && Report(menu, wide ? TamoMakeMenu_SetOutputPathW(menu, names[2])
                                         : TamoMakeMenu_SetOutputPath(menu, argv[2]));
    result = result && Report(menu, TamoMakeMenu_Make(menu));
    TamoMakeMenu_Close(menu);
    if (names != NULL) FreeWide(argc, names);
    return result ? 0 : 1;
}
