#!/usr/bin/env bash
# The shared library (or the Windows DLL, with its ordinals) exports exactly
# the functions of interface 1.2, and the module definition gives them their
# ordinals: the fourteen of interface 1.0 in alphabetical order at 1 to 14,
# the five of 1.1 after them at 15 to 19, the three of 1.2 at 20 to 22.
set -euo pipefail
library=$1
definition=$2
interface_1_0=$(printf '%s\n' AddVideo Close GetLastError GetOutputPath GetProgress Make Open \
    SetBkPicture SetCutTime SetFrameRate SetFrameSize SetOutputPath SetVideoPos Stop)
interface_1_1=$(printf '%s\n' GetVersion SetVideoStart SetVideoLoop SetAspectRatio SetThreads)
interface_1_2=$(printf '%s\n' SetBkPictureW AddVideoW SetOutputPathW)
in_order=$(printf '%s\n%s\n%s\n' "$interface_1_0" "$interface_1_1" "$interface_1_2" | sed 's/^/TamoMakeMenu_/')
expected=$(printf '%s\n' "$in_order" | LC_ALL=C sort)
want=$(printf '%s\n' "$in_order" | awk '{print $1 " @" NR}')
case $library in
*.dll)
    # A Windows DLL: its export table by name and ordinal, as objdump -p
    # lists it (index = ordinal - base).
    headers=$(objdump -p "$library")
    base=$(awk '/^Ordinal Base/ {print $3}' <<<"$headers")
    exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
        awk -v base="$base" '/^\t\[/ {gsub(/[][]/, " "); print $2 " @" $1 + base}' | sort -t@ -k2 -n)
    if [ "$exported" != "$want" ]; then
        echo "DLL exports differ:"; diff <(printf '%s\n' "$want") <(printf '%s\n' "$exported") || true
        exit 1
    fi
    ;;
*)
    exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWw]$/ || $2 ~ /^[BDRV]$/ {print $3}' | LC_ALL=C sort)
    if [ "$exported" != "$expected" ]; then
        echo "exports differ:"; diff <(printf '%s\n' "$expected") <(printf '%s\n' "$exported") || true
        exit 1
    fi
    ;;
esac
listed=$(awk '/@/ {print $1 " " $2}' "$definition")
if [ "$listed" != "$want" ]; then
    echo "module definition differs:"; diff <(printf '%s\n' "$want") <(printf '%s\n' "$listed") || true
    exit 1
fi
echo "exports: the fourteen functions at 1 to 14, the five of interface 1.1 at 15 to 19, the three of 1.2 at 20 to 22, nothing else"
