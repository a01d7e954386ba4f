#!/usr/bin/env bash
# The Windows side keeps compiling: the Win32 platform layer and the public
# header, with both mingw-w64 cross compilers.
set -euo pipefail
top=$1
header_check=$(mktemp --suffix=.c)
trap 'rm -f "$header_check"' EXIT
printf '#include "TamoMakeMenu.h"\nint main(void){TAMO_HANDLE h=TamoMakeMenu_Open();return TamoMakeMenu_Close(h);}\n' >"$header_check"
for triple in i686-w64-mingw32 x86_64-w64-mingw32; do
    command -v "$triple-g++" >/dev/null || { echo "missing $triple-g++ (package g++-mingw-w64)"; exit 1; }
    for source in "$top"/platform/platform_win32.cpp; do
        "$triple-g++" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$top" "$source"
    done
    "$triple-gcc" -std=c99 -Wall -Wextra -Werror -fsyntax-only -I"$top/api" "$header_check"
    "$triple-g++" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -DTAMOMAKEMENU_BUILDING -I"$top/api" -x c++ "$header_check"
    echo "$triple: Windows side compiles"
done
