/* A host written in C: links against the shared library through its header
 * and calls every export once. */
#include <stdio.h>

#include "TamoMakeMenu.h"

static int failures = 0;

static void expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "c_host: %s\n", what);
        ++failures;
    }
}

int main(void) {
    int32_t number = -1;
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    expect(handle != NULL, "Open gave no handle");
    expect(TamoMakeMenu_SetFrameSize(handle, 720, 576) == 1, "SetFrameSize");
    expect(TamoMakeMenu_SetBkPicture(handle, NULL) == 0, "SetBkPicture(NULL) succeeded");
    expect(TamoMakeMenu_GetLastError(handle) == 0x008BB002u, "SetBkPicture(NULL) code");
    expect(TamoMakeMenu_AddVideo(handle, NULL, &number) == 0, "AddVideo(NULL) succeeded");
    expect(number == -1, "AddVideo wrote a number on failure");
    expect(TamoMakeMenu_SetVideoPos(handle, 1, 0, 0, 64, 48) == 0, "SetVideoPos without video");
    expect(TamoMakeMenu_SetFrameRate(handle, 25.0f) == 1, "SetFrameRate");
    expect(TamoMakeMenu_SetCutTime(handle, 0, 5) == 1, "SetCutTime");
    expect(TamoMakeMenu_SetOutputPath(handle, "menu.mpg") == 1, "SetOutputPath");
    expect(TamoMakeMenu_Stop(handle) == 1, "Stop");
    expect(TamoMakeMenu_Make(handle) == 0, "Make without background succeeded");
    expect(TamoMakeMenu_GetLastError(handle) == 0x02A8B001u, "Make code");
    expect(TamoMakeMenu_GetProgress(handle) == 0, "GetProgress");
    expect(TamoMakeMenu_GetOutputPath(handle, 0) == 0, "GetOutputPath");
    expect(TamoMakeMenu_Close(handle) == 1, "Close");
    if (failures == 0) printf("c_host: all exports answered as expected\n");
    return failures == 0 ? 0 : 1;
}
