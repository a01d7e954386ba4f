#!/usr/bin/env bash
# The Windows DLL exports exactly the module definition's plain names at its
# ordinals, and neither it, the tool nor the DLLs and programs of the
# folders given (FFmpeg's, the text libraries', the DVD authoring programs')
# need mingw's runtime DLLs (libgcc,
# libstdc++, winpthread): Windows' own DLLs and each other's alone; the tool
# is large-address-aware.
#
#   check_windows_binaries.sh DLL DEF EXE FOLDER...
set -euo pipefail
dll=$1 definition=$2 exe=$3
shift 3
folders=("$@")

exported=$(objdump -p "$dll" | awk '
    /^Export Address Table -- Ordinal Base/ {base = $NF}
    /^\[Ordinal\/Name Pointer\] Table/ {names = 1; next}
    names && /^\t\[/ {gsub(/[\[\]]/, ""); print $2 " @" $1 + base; next}
    names && !/^\t\[/ {names = 0}' | LC_ALL=C sort)
listed=$(awk '$2 ~ /^@[0-9]+$/ {print $1 " " $2}' "$definition" | LC_ALL=C sort)
if [ -z "$exported" ] || [ "$exported" != "$listed" ]; then
    echo "the DLL's exports differ from the module definition:"
    diff <(printf '%s\n' "$listed") <(printf '%s\n' "$exported") || true
    exit 1
fi

status=0
dlls=()
shopt -s nullglob
for folder in "${folders[@]}"; do
    dlls+=("$folder"/*.dll "$folder"/*.exe)
done
shopt -u nullglob
for binary in "$dll" "$exe" "${dlls[@]}"; do
    runtime=$(objdump -p "$binary" | awk '/DLL Name:/ {print $3}' | grep -i -E '^(libgcc|libstdc|libwinpthread)' || true)
    if [ -n "$runtime" ]; then
        echo "$(basename "$binary") needs mingw's runtime: $runtime"
        status=1
    fi
done
# The tool may use all the address space a 32-bit program can have.
if ! objdump -p "$exe" | sed -n '/^Characteristics/,/^$/p' | grep -q 'large address aware'; then
    echo "$(basename "$exe") is not large-address-aware"
    status=1
fi
[ $status = 0 ] && echo "windows binaries: $(wc -l <<<"$exported") exports at their ordinals, no mingw runtime DLL"
exit $status
