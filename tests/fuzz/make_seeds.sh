#!/usr/bin/env bash
# Makes the seed corpus of the fuzz target in the folder given: one small
# file per kind of input, each prefixed with the byte that picks its
# extension, in the order of the target's table (tests/fuzz/menu_fuzzer.cpp).
# Fails when a seed cannot be made, so that no run goes on with fewer.
set -euo pipefail
seeds=$1
mkdir -p "$seeds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seed() {
    local index=$1 name=$2
    shift 2
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$work/$name"
    { printf "\\x$(printf '%02x' "$index")"; cat "$work/$name"; } >"$seeds/$name"
}
seed 0 s.avi -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -f lavfi -i sine=d=0.6 -c:v mpeg4 -c:a pcm_s16le -shortest
seed 1 s.amv -f lavfi -i testsrc=s=32x32:r=10:d=0.6 -f lavfi -i sine=r=22050:d=0.6 -c:v amv -c:a adpcm_ima_amv -strict -1 -block_size 2205 -pix_fmt yuvj420p -shortest
seed 2 s.rm -f lavfi -i testsrc=s=32x32:r=5:d=0.6 -c:v rv10
# With sound, and longer than the target's menu, so that its clip is closed
# before its streams end.
seed 4 s.pmp -f lavfi -i testsrc=s=32x32:r=5:d=1.4 -f lavfi -i sine=d=1.4 -c:v rv10 -c:a ac3 -f rm
seed 6 s.mpg -f lavfi -i testsrc=s=32x24:r=25:d=0.4 -c:v mpeg1video
seed 7 s.mp4 -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -c:v mpeg4
seed 8 s.png -f lavfi -i color=c=red:s=16x12 -frames:v 1
seed 9 s.jpg -f lavfi -i color=c=blue:s=16x16 -frames:v 1
seed 11 s.mkv -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -c:v mjpeg
