/* TamoMakeMenu: renders a menu video from a still background and up to
 * twenty input videos, each scaled into its own rectangle.
 *
 * Calling order: Open; SetFrameSize (optional); SetBkPicture; AddVideo for
 * each input and SetVideoPos (with SetVideoStart and SetVideoLoop, 1.1) for
 * each number it returned; SetFrameRate, SetCutTime, SetOutputPath (and
 * SetAspectRatio and SetThreads, 1.1); Make (once); GetLastError after any
 * 0; Close.
 * While Make runs, another thread may call only GetProgress, Stop and
 * GetLastError on the same handle. Every function but Open (and GetVersion)
 * returns 0 for a null handle.
 *
 * SetFrameSize, SetFrameRate and SetCutTime return 1 whatever they are
 * given; a value they cannot use is ignored and the earlier one kept: a width
 * or height of 0 or below (the size stays the background's until one is
 * set), a rate of 0, below 0 or NaN (25 until set), a length of 0 or below
 * (20 s until set). An odd width or height is kept and gives a menu of that
 * size in .mpg, .vob and .avi (721x577 gives 721x577); H.264 (.mp4, .mkv)
 * takes even sizes only, so Make refuses an odd one there (0x02D4B001).
 * After Stop, Make finishes the frame it composes, closes a valid, shorter
 * file and returns 1; GetProgress then gives 100 and no code is set.
 * Every function runs with the floating-point exceptions masked (and the x87
 * unit at extended precision) and gives the caller its own floating-point
 * settings back as they were, flags included: a host that unmasks them, as
 * Delphi and Free Pascal do by default, need not mask them around a call.
 * FFmpeg writes its own lines (the output's dump, encoder warnings) to the
 * process's standard error unless the host sets FFmpeg's log level or
 * callback (av_log_set_level, av_log_set_callback) before Make.
 *
 * Interface 1.1 adds GetVersion, SetVideoStart, SetVideoLoop,
 * SetAspectRatio and SetThreads after the fourteen functions of interface
 * 1.0. A host that must also run against a 1.0 library looks them up at run time
 * (GetProcAddress, dlsym) and does without them when they are absent. A host
 * that defines TAMOMAKEMENU_TARGET_VERSION as 0x00010000 before including
 * this header sees the functions of 1.0 only (0x00010001: those of 1.1).
 *
 * Interface 1.2 adds SetBkPictureW, AddVideoW and SetOutputPathW, which take
 * their file name as zero-terminated UTF-16 text, after those of 1.1; a host
 * that must also run against an older library looks them up the same way.
 * The narrow functions take a name as bytes: on Windows in the system's
 * ANSI code page (a name that page cannot hold, such as Japanese on a
 * Western system, cannot be passed through them), elsewhere as the file
 * system's bytes. The wide functions take any name: on Windows every name
 * the system has, past MAX_PATH (260 characters) too, in any of its forms
 * ("C:\...", "\\server\...", "\\?\C:\..."); elsewhere the name is
 * made UTF-8 and opened with those bytes. */
#ifndef TAMOMAKEMENU_H
#define TAMOMAKEMENU_H

#include <stddef.h>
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

/* The interface this header declares, as (major << 16) | minor. */
#ifndef TAMOMAKEMENU_TARGET_VERSION
#  define TAMOMAKEMENU_TARGET_VERSION 0x00010002
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle of one menu maker; null stands for no object. */
typedef void* TAMO_HANDLE;

/* One 16-bit unit of UTF-16 text, for the names of interface 1.2: on Windows
 * wchar_t (L"..." and the system's wide strings), elsewhere an unsigned
 * 16-bit integer (u"..." in C11 and C++11), so that those functions have the
 * same form on every system. */
#if defined(_WIN32)
typedef wchar_t TAMO_WCHAR;
#elif defined(__cplusplus)
typedef char16_t TAMO_WCHAR;
#else
typedef uint_least16_t TAMO_WCHAR;
#endif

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
/* The output's extension picks its container and codec. For a DVD menu name
 * it .dvd: MPEG-2 in a DVD program stream with navigation packs, which
 * dvdauthor takes. A .vob is MPEG-2 in a program stream without them, which
 * dvdauthor refuses ("no VOBUs found"). */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetOutputPath(TAMO_HANDLE handle, const char* path);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Make(TAMO_HANDLE handle);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetProgress(TAMO_HANDLE handle);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_Stop(TAMO_HANDLE handle);
TAMOMAKEMENU_API uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetLastError(TAMO_HANDLE handle);
/* Does nothing and returns 0, whatever the arguments. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetOutputPath(TAMO_HANDLE handle, int32_t unused);

#if TAMOMAKEMENU_TARGET_VERSION >= 0x00010001
/* Interface 1.1. Each setter returns 1 on success and 0, with a result code,
 * for an argument it refuses, which changes nothing; left uncalled, each
 * leaves the menu exactly as interface 1.0 makes it. */

/* The library's interface version, (major << 16) | minor: 0x00010001 for a
 * library of interface 1.1, 0x00010002 for one of 1.2. */
TAMOMAKEMENU_API uint32_t TAMOMAKEMENU_CALL TamoMakeMenu_GetVersion(void);
/* The video's first picture in the menu is its first one at or after this
 * time; a start at or past its end gives its last picture. Between AddVideo
 * and Make, for a number AddVideo returned; milliseconds >= 0. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoStart(TAMO_HANDLE handle, int32_t videoNumber,
                                                                    int32_t milliseconds);
/* on != 0: a video that ends begins again at its start picture instead of
 * staying on its last one. Video 1 looped makes the menu run its full length. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetVideoLoop(TAMO_HANDLE handle, int32_t videoNumber,
                                                                   int32_t on);
/* The display aspect of the output picture: 4:3 or 16:9. Unset, the output
 * carries no aspect of its own, as in interface 1.0. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetAspectRatio(TAMO_HANDLE handle, int32_t numerator,
                                                                     int32_t denominator);
/* The number of threads Make may use, 1 to 64; 0 (the default) takes the
 * environment variable TAMOMAKEMENU_THREADS, or 1 when it is unset. Make
 * takes fewer where half the memory available holds fewer (the README says
 * how many), and writes then what that count asked for writes. On
 * Windows a Make on more than one thread keeps the DLL loaded until its
 * threads are done, should the host call FreeLibrary meanwhile; a Make on one
 * thread runs on the caller's thread alone, and the host must not unload the
 * DLL while it runs. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetThreads(TAMO_HANDLE handle, int32_t count);
#endif

#if TAMOMAKEMENU_TARGET_VERSION >= 0x00010002
/* Interface 1.2: SetBkPicture, AddVideo and SetOutputPath for a name in UTF-16, each alike
 * in all else. A name that holds a surrogate without its partner names no
 * file: SetBkPictureW fails as for a file that cannot be opened (0x00B6B001)
 * and AddVideoW as for a missing one (0x00C2B002); SetOutputPathW refuses
 * it with 0x02DDB001, the code of an output Make cannot open, and keeps the
 * output set before. */
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetBkPictureW(TAMO_HANDLE handle, const TAMO_WCHAR* path);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_AddVideoW(TAMO_HANDLE handle, const TAMO_WCHAR* path,
                                                                 int32_t* videoNumber);
TAMOMAKEMENU_API int32_t TAMOMAKEMENU_CALL TamoMakeMenu_SetOutputPathW(TAMO_HANDLE handle, const TAMO_WCHAR* path);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TAMOMAKEMENU_H */
