/* Holds a file open in a process of its own, as another program would:
 *
 *   hold_file FILE none|read|delete READY RELEASE
 *
 * opens FILE sharing nothing, reading only, or reading and deleting (as a
 * player may), creates READY, and keeps the file open until RELEASE exists
 * (at most a minute). */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: hold_file FILE none|read|delete READY RELEASE\n");
        return 2;
    }
    const DWORD share = strcmp(argv[2], "read") == 0     ? FILE_SHARE_READ
                        : strcmp(argv[2], "delete") == 0 ? FILE_SHARE_READ | FILE_SHARE_DELETE
                                                         : 0;
    HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, share, NULL, OPEN_EXISTING, 0, NULL);
    if (held == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_file: cannot open %s: %lu\n", argv[1], GetLastError());
        return 1;
    }
    HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    CloseHandle(ready);
    for (int waited = 0; waited < 600 && GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES; ++waited) {
        Sleep(100);
    }
    CloseHandle(held);
    return 0;
}
