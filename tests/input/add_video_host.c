/* A host that sets a background, adds one video and prints the result and
 * the last result code. Tests run a copy of it from a folder of their own,
 * so that the scripts it writes beside its executable land there. */
#include <stdio.h>

#include "TamoMakeMenu.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s background video\n", argv[0]);
        return 2;
    }
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    const int32_t background = TamoMakeMenu_SetBkPicture(handle, argv[1]);
    const int32_t added = TamoMakeMenu_AddVideo(handle, argv[2], NULL);
    printf("%d %d 0x%08x\n", (int)background, (int)added, (unsigned)TamoMakeMenu_GetLastError(handle));
    TamoMakeMenu_Close(handle);
    return 0;
}
