#!/usr/bin/env bash
# Every kind of input, as background and as video, through a host that runs
# with floating-point exceptions unmasked (fp_trap_host.c): each menu is
# made, decoded back and its colours found in their places.
#
#   check_fp_traps.sh HOST [EMULATOR]
#
# EMULATOR runs a Windows host (tests/windows: wine-run). The host is run
# from a copy in a folder of its own, where its scripts go.
set -euo pipefail
host=$(realpath "$1")
emulator=${2:-}
source "$(dirname "$0")/support/colour_checks.sh"
work=$(mktemp -d /tmp/tamo-fp-traps-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$host" "./$(basename "$host")"
host=./$(basename "$host")

fail() { echo "FAIL: $*" >&2; exit 1; }
make() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
frames_of() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
# A script as the library writes one: its line and a zero byte.
write_script() { printf 'DirectShowSource("%s",fps=29.97,convertfps=true)\0' "$2" >"$1"; }
# A clip of one colour, two seconds, in the form its name asks for.
clip() {
    local name=$1 colour=$2
    local source="color=c=$colour:s=160x120:r=25:d=2"
    case "$name" in
        *.avi) make -f lavfi -i "$source" -c:v mpeg4 "$name" ;;
        *.mp4) make -f lavfi -i "$source" -c:v libx264 -pix_fmt yuv420p "$name" ;;
        *.mkv) make -f lavfi -i "$source" -f lavfi -i sine=d=2 -c:v ffv1 -c:a flac "$name" ;;
        *.mpg) make -f lavfi -i "$source" -c:v mpeg2video "$name" ;;
        *.amv) make -f lavfi -i "color=c=$colour:s=160x120:r=15:d=2" -f lavfi -i sine=r=22050:d=2 \
                   -c:v amv -c:a adpcm_ima_amv -ac 1 -block_size 1470 -strict -1 -f amv "$name" ;;
        *.rm | *.pmp) make -f lavfi -i "color=c=$colour:s=176x144:r=25:d=2" -f lavfi -i sine=d=2 \
                   -c:v rv10 -c:a ac3 -f rm "$name" ;;
        *.rmvb) make -f lavfi -i "color=c=$colour:s=176x144:r=25:d=2" -c:v rv20 -f rm "$name" ;;
        *.png | *.jpg) make -f lavfi -i "color=c=$colour:s=320x240" -frames:v 1 "$name" ;;
        *) fail "no fixture for $name" ;;
    esac
}

run_host() {  # output, then the host's arguments
    local output=$1 got
    shift
    got=$($emulator "$host" "$@" 2>host-errors.txt | tr -d '\r' | tail -n 1) ||
        fail "the host ended with status $? on $*: $got $(cat host-errors.txt)"
    [ "$got" = "result=1 code=0x00000000" ] || fail "$*: $got $(cat host-errors.txt)"
    [ "$(frames_of "$output")" = 26 ] || fail "$output: $(frames_of "$output") frames, not 26"
}

# Every kind of video in one menu: its colour in its rectangle, the
# background around them; on one thread, on four, and with the x87 unit at
# single precision as Direct3D leaves it.
videos=(red.avi lime.mp4 blue.mkv yellow.mpg aqua.amv fuchsia.rm white.rmvb orange.pmp purple.avs)
declare -A rgb=([red]="255 0 0" [lime]="0 255 0" [blue]="0 0 255" [yellow]="255 255 0" [aqua]="0 255 255"
    [fuchsia]="255 0 255" [white]="255 255 255" [orange]="255 165 0" [purple]="128 0 128" [gray]="128 128 128")
for video in "${videos[@]}"; do
    [ "${video##*.}" = avs ] || clip "$video" "${video%.*}"
done
clip purple.rmvb purple
write_script purple.avs purple.rmvb
clip gray.png gray
for variant in "1" "4" "2 -p" "1 -w"; do
    set -- $variant
    threads=$1
    output=all-${variant// /}.mpg
    run_host "$output" -j "$@" gray.png "$output" "${videos[@]}"
    for place in "${!videos[@]}"; do
        colour=${videos[place]%.*}
        crop=60:40:$((place % 4 * 80 + 10)):$((place / 4 * 90 + 10))
        near "$(mean_colour "$output" 12 "$crop")" "${rgb[$colour]}" ||
            fail "${videos[place]} on $threads threads: $(mean_colour "$output" 12 "$crop") at $crop"
    done
    near "$(mean_colour "$output" 12 200:20:100:65)" "${rgb[gray]}" || fail "background on $threads threads"
    echo "every kind of video, on $threads thread(s)${2:+ ($2)}: $output"
done

# Every kind of background, under one video.
for background in gray.jpg gray.mp4 gray.amv gray.rm gray.rmvb gray.pmp gray.avs; do
    case "$background" in
        gray.avs) clip gray-source.rmvb gray; write_script gray.avs gray-source.rmvb ;;
        *) clip "$background" gray ;;
    esac
    output=on-${background/./-}.mpg
    run_host "$output" "$background" "$output" red.avi
    near "$(mean_colour "$output" 12 200:20:100:65)" "${rgb[gray]}" || fail "the background $background"
    near "$(mean_colour "$output" 12 60:40:10:10)" "${rgb[red]}" || fail "the video on $background"
    echo "the background $background: $output"
done
# A host's own rounding mode does not reach the encoders: an H.264 menu
# (whose encoder rounds in SSE) is the same file, byte for byte, whatever
# rounding the host left in either unit.
run_host nearest.mp4 -j 1 gray.rm nearest.mp4 red.avi fuchsia.rm
run_host toward-zero.mp4 -j 1 -r gray.rm toward-zero.mp4 red.avi fuchsia.rm
cmp -s nearest.mp4 toward-zero.mp4 || fail "the host's rounding toward zero changed the H.264 menu"
echo "the host's rounding mode left the H.264 menu as it was"
# The library's scripts went with their inputs; the two given scripts stay.
[ -z "$(ls tmp*.avs 2>/dev/null)" ] || fail "scripts left beside the host: $(ls tmp*.avs)"
echo "PASS: every input kind with the exceptions unmasked"
