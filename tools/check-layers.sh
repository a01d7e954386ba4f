#!/usr/bin/env bash
# Checks that the layers run one way, down: every #include of our own files in
# the library and the tool names a folder that the including file's folder
# may use. Fails, naming the file, the line and the include, when one points
# up or sideways.
#
#   platform/  the operating system's services           uses nothing of ours
#   base/      codes, trace, FFmpeg's owners, file names  uses platform/
#   input/     opening and decoding the inputs            uses base/, platform/
#   menu/      rendering a menu                           uses input/, base/, platform/
#   api/       the exports                                uses menu/ and everything below
#   cli/       the command-line tool                      uses api/TamoMakeMenu.h and base/
#
# Usage: tools/check-layers.sh [SOURCE_ROOT]   (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# What each layer may include besides its own folder.
declare -A allowed=(
    [platform]=""
    [base]="platform"
    [input]="base platform"
    [menu]="input base platform"
    [api]="menu input base platform"
    [cli]="base api/TamoMakeMenu.h"
)
layers="platform base input menu api cli"

may_include() {  # from-layer include-path
    local from=$1 include=$2 target=${2%%/*} entry
    [ "$target" = "$from" ] && return 0
    for entry in ${allowed[$from]}; do
        case $entry in
            */*) [ "$include" = "$entry" ] && return 0 ;;
            *) [ "$target" = "$entry" ] && return 0 ;;
        esac
    done
    return 1
}

usable() {  # layer: what it may use, as "input/, base/, platform/"
    local entry list="$1/"
    for entry in ${allowed[$1]}; do
        case $entry in */*) list+=", $entry" ;; *) list+=", $entry/" ;; esac
    done
    echo "$list"
}

failures=0
checked=0
for layer in $layers; do
    [ -d "$layer" ] || { echo "check-layers: no folder $layer/ in $(pwd)"; exit 1; }
    while IFS= read -r -d '' file; do
        checked=$((checked + 1))
        # Quoted includes, and bracketed ones that name one of our folders.
        while IFS=: read -r line include; do
            [ -n "$include" ] || continue
            if [[ $include != */* ]]; then
                echo "$file:$line: #include \"$include\" names no folder: say which layer it comes from"
                failures=$((failures + 1))
            elif ! may_include "$layer" "$include"; then
                echo "$file:$line: #include \"$include\" points from $layer/ to ${include%%/*}/;" \
                     "$layer/ may use only $(usable "$layer")"
                failures=$((failures + 1))
            fi
        done < <(awk '
            /^[ \t]*#[ \t]*include[ \t]*"/ {
                split($0, part, "\""); print FNR ":" part[2]; next }
            /^[ \t]*#[ \t]*include[ \t]*<(platform|base|input|menu|api|cli)\// {
                sub(/^[^<]*</, ""); sub(/>.*/, ""); print FNR ":" $0 }' "$file")
    done < <(find "$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0 | sort -z)
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) against the layers"
    exit 1
fi
echo "check-layers: $checked files, every include points down"
