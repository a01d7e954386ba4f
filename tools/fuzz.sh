#!/usr/bin/env bash
# Builds the fuzz target with clang, libFuzzer and AddressSanitizer, makes a
# seed corpus of small media files, and fuzzes for a bounded time
# (FUZZ_SECONDS, default 120). New crashes are left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAMO_FUZZ=ON -DTAMO_SANITIZE=address,undefined
cmake --build build-fuzz -j"$jobs" --target menu_fuzzer

seeds=build-fuzz/seeds
corpus=build-fuzz/corpus
findings=build-fuzz/findings
mkdir -p "$seeds" "$corpus" "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One seed per kind of input: the first byte picks the extension, in the
# order of the fuzz target's table.
seed() {
    local index=$1 name=$2
    shift 2
    if ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$work/$name"; then
        { printf "\\x$(printf '%02x' "$index")"; cat "$work/$name"; } >"$seeds/$name"
    fi
}
seed 0 s.avi -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -f lavfi -i sine=d=0.6 -c:v mpeg4 -c:a pcm_s16le -shortest
seed 1 s.amv -f lavfi -i testsrc=s=32x32:r=10:d=0.6 -f lavfi -i sine=r=22050:d=0.6 -c:v amv -c:a adpcm_ima_amv -strict -1 -block_size 2205 -pix_fmt yuvj420p -shortest
seed 2 s.rm -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -c:v rv10
seed 6 s.mpg -f lavfi -i testsrc=s=32x24:r=25:d=0.4 -c:v mpeg1video
seed 7 s.mp4 -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -c:v mpeg4
seed 8 s.png -f lavfi -i color=c=red:s=16x12 -frames:v 1
seed 9 s.jpg -f lavfi -i color=c=blue:s=16x16 -frames:v 1
seed 11 s.mkv -f lavfi -i testsrc=s=32x24:r=5:d=0.6 -c:v mjpeg
cp tests/fuzz/regressions/* "$seeds/" 2>/dev/null || true

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
./build-fuzz/tests/menu_fuzzer -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -max_len=65536 -artifact_prefix="$findings/" "$corpus" "$seeds"
