#!/usr/bin/env bash
# Names in any script through the wide calls of a host in C: a background,
# videos (one an .rm read through its script, whose name the ANSI code page
# cannot hold, one an .rm whose name it can) and the output, named in
# Japanese, Greek and Cyrillic, in a folder of such a name, the host itself
# in another; then all of them again under a path of more than 300
# characters. Each menu is decoded back and judged by its colours.
#
#   check_wide_names.sh HOST            (the host of this system)
#   check_wide_names.sh HOST WINE_RUN   (a Windows host, under Wine)
set -euo pipefail
host_program=$1
wine_run=${2:-}
source "$(dirname "$0")/support/colour_checks.sh"
work=$(mktemp -d /tmp/tamo-wide-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
ffmpeg_quiet() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
make_clip() { ffmpeg_quiet -f lavfi -i "color=c=$2:s=160x120:r=25:d=3" "${@:3}" "$1"; }
# A name as the host takes it: drive Z: is the Unix root under Wine.
name_for_host() { if [ -n "$wine_run" ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi; }
export LC_ALL=C.UTF-8  # Wine reads the arguments as UTF-8

module="$work/モジュール Модуль"
mkdir -p "$module"
cp "$host_program" "$module/"
host="$module/$(basename "$host_program")"
run_host() {
    local mode=$1 output=$2 background=$3 video args=()
    shift 3
    for video in "$@"; do args+=("$(name_for_host "$video")"); done
    if [ -n "$wine_run" ]; then
        "$wine_run" "$(name_for_host "$host")" "$mode" "$(name_for_host "$output")" "$(name_for_host "$background")" \
            "${args[@]}" | tr -d '\r'
    else
        "$host" "$mode" "$output" "$background" "${args[@]}"
    fi
}

# The menu at OUTPUT: 2 seconds at 25 frames per second, the background
# grey, each video its colour in its rectangle.
check_menu() {
    local output=$1 frames frame
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of default=nw=1:nk=1 "$output")
    [ "$frames" = 51 ] || fail "$output: $frames frames"
    for frame in 0 25 50; do
        near "$(mean_colour "$output" $frame 8:100:172:20)" "128 128 128" || fail "$output: background, frame $frame"
        near "$(mean_colour "$output" $frame 100:80:40:36)" "255 0 0" || fail "$output: video 1, frame $frame"
        near "$(mean_colour "$output" $frame 100:80:208:36)" "0 255 0" || fail "$output: video 2, frame $frame"
        near "$(mean_colour "$output" $frame 100:80:40:172)" "0 0 255" || fail "$output: video 3, frame $frame"
        near "$(mean_colour "$output" $frame 100:80:208:172)" "255 255 0" || fail "$output: video 4, frame $frame"
    done
}

# Every script went once its input was closed.
no_scripts_left() {
    local left
    left=$(find "$work" -name "*.avs")
    [ -z "$left" ] || fail "scripts left: $left"
}

make_inputs() {
    local folder=$1
    mkdir -p "$folder"
    ffmpeg_quiet -f lavfi -i color=c=gray:s=352x288 -frames:v 1 "$folder/背景 фон.png"
    make_clip "$folder/видео.avi" red -c:v mpeg4
    make_clip "$folder/ταινία.mp4" lime -c:v mpeg4
    make_clip "$folder/動画 βίντεο.rm" blue -c:v rv10 -s 176x144
    make_clip "$folder/café.rm" yellow -c:v rv10 -s 176x144
}
inputs_of() {
    local folder=$1
    printf '%s\n' "$folder/背景 фон.png" "$folder/видео.avi" "$folder/ταινία.mp4" "$folder/動画 βίντεο.rm" \
        "$folder/café.rm"
}

names="$work/名前 Имя Όνομα 𝄞"  # the last, past U+FFFF, two units of UTF-16
make_inputs "$names"
mapfile -t inputs < <(inputs_of "$names")
wide_menu="$names/メニュー Меню Μενού.mpg"
got=$(run_host wide "$wide_menu" "${inputs[@]}" | tail -n 1)
[ "$got" = "result=1 code=0x00000000" ] || fail "the wide calls: $got"
check_menu "$wide_menu"
no_scripts_left
if [ -z "$wine_run" ]; then
    # Names are bytes here: the narrow calls take the same names, and the
    # wide calls gave FFmpeg and the scripts exactly those bytes.
    narrow_menu="$names/メニュー narrow.mpg"
    got=$(run_host narrow "$narrow_menu" "${inputs[@]}" | tail -n 1)
    [ "$got" = "result=1 code=0x00000000" ] || fail "the narrow calls: $got"
    cmp "$wide_menu" "$narrow_menu" || fail "the wide and the narrow calls made different menus"
    # The trace carries the names as UTF-8, the .rm's script line too.
    export TAMOLINE_REGISTRY="$work/registry"
    mkdir -p "$TAMOLINE_REGISTRY/SOFTWARE/Tamoline/Debug"
    printf '\001' >"$TAMOLINE_REGISTRY/SOFTWARE/Tamoline/Debug/wind"
    run_host wide "$names/traced.mpg" "${inputs[@]}" >/dev/null 2>trace.txt || fail "the traced run: $(cat trace.txt)"
    rm -r "$TAMOLINE_REGISTRY"
    unset TAMOLINE_REGISTRY
    grep -qF "${inputs[3]}.rm" trace.txt || fail "the trace lacks the name ${inputs[3]} (and its extension after it)"
    grep -qF "DirectShowSource(\"${inputs[3]}\",fps=29.97,convertfps=true)" trace.txt ||
        fail "the trace lacks the script of ${inputs[3]}"
else
    # The ANSI code page, 1252, holds none of these letters: the narrow
    # calls cannot name the background.
    run_host narrow "$names/narrow.mpg" "${inputs[@]}" >narrow.txt || true
    grep -qx "code page 1252" narrow.txt || fail "the prefix's ANSI code page: $(head -n 1 narrow.txt)"
    got=$(tail -n 1 narrow.txt)
    [ "$got" != "result=1 code=0x00000000" ] || fail "the narrow calls took a name that code page 1252 cannot hold"
fi
echo "names in Japanese, Greek and Cyrillic: background, videos, scripts and output through the wide calls"

# A folder more than 300 characters deep.
long="$work"
while [ ${#long} -le 300 ]; do long="$long/$(printf 'folder-%02d-длинный' ${#long})"; done
make_inputs "$long"
mapfile -t inputs < <(inputs_of "$long")
long_menu="$long/メニュー.mpg"
[ ${#long_menu} -gt 300 ] || fail "the long path is only ${#long_menu} characters"
got=$(run_host wide "$long_menu" "${inputs[@]}" | tail -n 1)
[ "$got" = "result=1 code=0x00000000" ] || fail "a path of ${#long_menu} characters: $got"
check_menu "$long_menu"
no_scripts_left
echo "a path of ${#long_menu} characters: background, videos and output through the wide calls"
