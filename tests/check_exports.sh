#!/usr/bin/env bash
# The shared library exports exactly the fourteen functions, and the module
# definition lists the same names in alphabetical order with ordinals 1 to 14.
set -euo pipefail
library=$1
definition=$2
expected=$(printf '%s\n' AddVideo Close GetLastError GetOutputPath GetProgress Make Open \
    SetBkPicture SetCutTime SetFrameRate SetFrameSize SetOutputPath SetVideoPos Stop | sed 's/^/TamoMakeMenu_/')
exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWw]$/ || $2 ~ /^[BDRV]$/ {print $3}' | sort)
if [ "$exported" != "$(printf '%s\n' "$expected" | LC_ALL=C sort)" ]; then
    echo "exports differ:"; diff <(printf '%s\n' "$expected" | LC_ALL=C sort) <(printf '%s\n' "$exported") || true
    exit 1
fi
listed=$(awk '/@/ {print $1 " " $2}' "$definition")
want=$(printf '%s\n' "$expected" | LC_ALL=C sort | awk '{print $1 " @" NR}')
if [ "$listed" != "$want" ]; then
    echo "module definition differs:"; diff <(printf '%s\n' "$want") <(printf '%s\n' "$listed") || true
    exit 1
fi
echo "exports: the fourteen functions, and nothing else"
