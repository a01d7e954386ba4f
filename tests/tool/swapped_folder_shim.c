/* Another user who may write the output's folder, at the worst moment: the
 * first folder of a run made there is renamed away ("moved-away") the
 * moment it is made, before the run can open it, and a link to
 * "elsewhere" put in its place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int mkdirat(int parent, const char* name, mode_t mode) {
    static int swapped = 0;
    int (*real)(int, const char*, mode_t) = (int (*)(int, const char*, mode_t))dlsym(RTLD_NEXT, "mkdirat");
    const int made = real(parent, name, mode);
    if (made == 0 && !swapped && strstr(name, ".partial-") != NULL) {
        swapped = 1;
        renameat(parent, name, parent, "moved-away");
        symlinkat("elsewhere", parent, name);
    }
    return made;
}
