#!/usr/bin/env bash
# A host built against the 1.0 header and one that calls the setters of 1.1
# at their neutral values (start 0, no loop, one thread) write the same bytes,
# in every kind of output whose bytes repeat from run to run; a start that
# is not neutral changes them. Not compared: .mkv (a random segment identity
# in every file) and .mp4 (H.264 from libx264's automatic threads, whose
# bytes vary between two runs of the same host under load).
set -euo pipefail
host_1_0=$1
host_1_1=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TAMOMAKEMENU_THREADS
make() { ffmpeg -nostdin -loglevel error -y "$@"; }
make -f lavfi -i testsrc=size=320x240 -frames:v 1 "$work/back.png"
make -f lavfi -i testsrc=size=96x72:rate=25:duration=3 -c:v mpeg4 -bf 2 "$work/one.mp4"
make -f lavfi -i testsrc2=size=64x48:rate=25:duration=1 -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a mp2 "$work/two.avi"
videos=("$work/one.mp4" "$work/two.avi")
for kind in mpg vob avi dvd; do
    "$host_1_0" "$work/old.$kind" "$work/back.png" 2 500 1 4 "${videos[@]}"
    "$host_1_1" "$work/new.$kind" "$work/back.png" 2 0 0 1 "${videos[@]}"
    cmp "$work/old.$kind" "$work/new.$kind"
    "$host_1_1" "$work/late.$kind" "$work/back.png" 2 40 0 1 "${videos[@]}"
    if cmp -s "$work/old.$kind" "$work/late.$kind"; then
        echo "a start of 40 ms left the .$kind menu unchanged"; exit 1
    fi
    echo ".$kind: the same bytes from the 1.0 host and with the neutral settings of 1.1"
done
