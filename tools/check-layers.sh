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
# Inside the tool its rooms run one way too (its files at the top of cli/,
# such as the options, serve every room):
#
#   cli/media/   decoding and writing pictures and clips  uses no other room
#   cli/layout/  the videos' places                       uses media/
#   cli/words/   the title and labels, drawn with libass  uses layout/, media/
#   cli/run/     running the library, the run's files     uses layout/, media/
#   cli/demo/    the demo's media                         uses run/, words/, layout/, media/
#   cli/dvd/     sound, buttons, the DVD's delivery       uses run/, words/, layout/, media/
#   cli/disc/    a whole disc: titles, authoring           uses dvd/, run/, words/, layout/, media/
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

# What each room of the tool may include besides its own folder.
declare -A rooms=(
    [media]=""
    [layout]="media"
    [words]="layout media"
    [run]="layout media"
    [demo]="run words layout media"
    [dvd]="run words layout media"
    [disc]="dvd run words layout media"
)

# Whether a file of cli/ROOM may include the file `include` of cli/.
room_may_include() {  # from-room include-path
    local from=$1 rest=${2#cli/} entry
    [[ $rest == */* ]] || return 0
    [ "${rest%%/*}" = "$from" ] && return 0
    for entry in ${rooms[$from]}; do
        [ "${rest%%/*}" = "$entry" ] && return 0
    done
    return 1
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
            elif [ "$layer" = cli ] && [[ $file == cli/*/* ]] && [[ $include == cli/* ]]; then
                room=${file#cli/}
                room=${room%%/*}
                if [ -z "${rooms[$room]+set}" ]; then
                    echo "$file: the tool's room cli/$room/ has no place in the rooms' order"
                    failures=$((failures + 1))
                elif ! room_may_include "$room" "$include"; then
                    echo "$file:$line: #include \"$include\" points from cli/$room/ to a room it may not use;" \
                         "cli/$room/ may use only ${rooms[$room]:-no other room}"
                    failures=$((failures + 1))
                fi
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
