/* Stands in for one of the package's programs (dvdauthor.exe) in the tool's
 * tests: notes how it was started, its folder as the C runtime's narrow calls
 * see it and its arguments, in the file TAMO_STAND_IN_NOTES names, then does
 * what TAMO_STAND_IN says: "wait" runs until it is ended, "fail" writes an
 * error line as dvdauthor does and exits with status 3. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
    const char* notes = getenv("TAMO_STAND_IN_NOTES");
    const char* what = getenv("TAMO_STAND_IN");
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    FILE* file = notes != NULL ? fopen(notes, "w") : NULL;
    if (file == NULL) return 2;
    fprintf(file, "folder %s\n", folder);
    for (int index = 1; index < argc; ++index) fprintf(file, "argument %s\n", argv[index]);
    fclose(file);
    if (what != NULL && strcmp(what, "wait") == 0) {
        for (;;) Sleep(1000);
    }
    fprintf(stderr, "ERR:  the stand-in's own error\n");
    return 3;
}
