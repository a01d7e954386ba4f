/* TamoMakeMenu: renders a menu video from a still background and up to
 * twenty input videos, each scaled into its own rectangle.
 *
 * Calling order: Open; SetFrameSize (optional); SetBkPicture; AddVideo for
 * each input and SetVideoPos for each number it returned; SetFrameRate,
 * SetCutTime, SetOutputPath; Make (once); GetLastError after any 0; Close.
 * While Make runs, another thread may call only GetProgress, Stop and
 * GetLastError on the same handle. Every function but Open returns 0 for a
 * null handle. */
#ifndef TAMOMAKEMENU_H
#define TAMOMAKEMENU_H

#include <stdint.h>

#if defined(_WIN32)
#  define TAMOMAKEMENU_CALL __stdcall
   /* The module-definition file exports the plain names; hosts import them. */
#  if defined(TAMOMAKEMENU_BUILDING)
#    define TAMOMAKEMENU_API
#  else
#    define TAMOMAKEMENU_API __declspec(dllimport)
#  endif
#else
#  define TAMOMAKEMENU_CALL
#  define TAMOMAKEMENU_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle of one menu maker; null stands for no object. */
typedef void* TAMO_HANDLE;

TAMOMAKEMENU_API TAMO_HANDLE TAMOMAKEMENU_CALL TamoMakeMenu_Open(void);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Close(TAMO_HANDLE handle);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetBkPicture(TAMO_HANDLE handle, const char* path);
/* Writes the new video's number (1 to 20) through videoNumber when it is not null. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_AddVideo(TAMO_HANDLE handle, const char* path, int32_t* videoNumber);
/* Note the order: top (row) comes before left (column). */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoPos(TAMO_HANDLE handle, int32_t videoNumber,
                                                                  int32_t top, int32_t left,
                                                                  int32_t width, int32_t height);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetFrameSize(TAMO_HANDLE handle, int32_t width, int32_t height);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetFrameRate(TAMO_HANDLE handle, float fps);
/* The first value is accepted and ignored; seconds is the menu's length. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetCutTime(TAMO_HANDLE handle, int32_t unused, int32_t seconds);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetOutputPath(TAMO_HANDLE handle, const char* path);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Make(TAMO_HANDLE handle);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetProgress(TAMO_HANDLE handle);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Stop(TAMO_HANDLE handle);
TAMOMAKEMENU_API uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetLastError(TAMO_HANDLE handle);
/* Does nothing and returns 0, whatever the arguments. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetOutputPath(TAMO_HANDLE handle, int32_t unused);

#ifdef __cplusplus
}
#endif

#endif /* TAMOMAKEMENU_H */
