/* A library of interface 1.1 for the C# tests: the nineteen functions of 1.0
 * and 1.1, each passed on to the library that TAMO_REAL_LIBRARY names, with
 * GetVersion answering 0x00010001 and none of the functions of 1.2. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Each forwarded function looks up its namesake in a second library at the moment of the call and
   hands back that function's result unchanged, so handles and error codes are the second library's
   own. The opened library stays in a static and is shared by all forwarders, while the symbol is
   looked up anew each time. A lookup that fails ends the process. */
static void* Real(const char* name) {
    static void* library;
    /* RTLD_LOCAL keeps the second library's symbols, which have the same names as the ones defined
       here, out of the global scope. */
    if (library == NULL) library = dlopen(getenv("TAMO_REAL_LIBRARY"), RTLD_NOW | RTLD_LOCAL);
    /* Searching through this handle matters: a search of the global scope could find the forwarder
       itself, which would then call itself without end. */
    void* function = library != NULL ? dlsym(library, name) : NULL;
    if (function == NULL) {
        fprintf(stderr, "interface_1_1_library: no %s in %s\n", name, getenv("TAMO_REAL_LIBRARY"));
        abort();
    }
    return function;
}

/* Parameters and arguments bring their own parentheses, so (void* h) completes the definition and
   (h) completes the call. */
#define FORWARD(result, name, parameters, arguments) \
    result name parameters {                         \
        typedef result(*Function) parameters;        \
        return ((Function)Real(#name))arguments;     \
    }

FORWARD(void*, TamoMakeMenu_Open, (void), ())
FORWARD(int32_t, TamoMakeMenu_Close, (void* h), (h))
FORWARD(int32_t, TamoMakeMenu_SetBkPicture, (void* h, const char* p), (h, p))
FORWARD(int32_t, TamoMakeMenu_AddVideo, (void* h, const char* p, int32_t* n), (h, p, n))
FORWARD(int32_t, TamoMakeMenu_SetVideoPos, (void* h, int32_t n, int32_t t, int32_t l, int32_t w, int32_t v),
        (h, n, t, l, w, v))
FORWARD(int32_t, TamoMakeMenu_SetFrameSize, (void* h, int32_t w, int32_t v), (h, w, v))
FORWARD(int32_t, TamoMakeMenu_SetFrameRate, (void* h, float f), (h, f))
FORWARD(int32_t, TamoMakeMenu_SetCutTime, (void* h, int32_t u, int32_t s), (h, u, s))
FORWARD(int32_t, TamoMakeMenu_SetOutputPath, (void* h, const char* p), (h, p))
FORWARD(int32_t, TamoMakeMenu_Make, (void* h), (h))
FORWARD(int32_t, TamoMakeMenu_GetProgress, (void* h), (h))
FORWARD(int32_t, TamoMakeMenu_Stop, (void* h), (h))
FORWARD(uint32_t, TamoMakeMenu_GetLastError, (void* h), (h))
FORWARD(int32_t, TamoMakeMenu_GetOutputPath, (void* h, int32_t u), (h, u))
FORWARD(int32_t, TamoMakeMenu_SetVideoStart, (void* h, int32_t n, int32_t m), (h, n, m))
FORWARD(int32_t, TamoMakeMenu_SetVideoLoop, (void* h, int32_t n, int32_t o), (h, n, o))
FORWARD(int32_t, TamoMakeMenu_SetAspectRatio, (void* h, int32_t n, int32_t d), (h, n, d))
FORWARD(int32_t, TamoMakeMenu_SetThreads, (void* h, int32_t c), (h, c))

uint32_t TamoMakeMenu_GetVersion(void) { return 0x00010001u; }
