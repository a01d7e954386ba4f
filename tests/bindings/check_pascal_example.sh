#!/usr/bin/env bash
# The Pascal unit as a Linux host developer uses it: the example compiled by
# Free Pascal against the built shared library, which the unit names by its
# SONAME (the runtime package's file), run, and the menu decoded back.
#
#   check_pascal_example.sh LIBRARY SOURCE_DIR
#
# LIBRARY is the built libTamoMakeMenu.so.1. The program links with the
# development link (libTamoMakeMenu.so, as the -dev package has it) and
# runs with the SONAME's file alone, as the runtime package has it.
set -euo pipefail
library=$(readlink -f "$1")
source=$2
. "$source/tests/support/colour_checks.sh"
. "$source/tests/support/example_stop.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir lib runtime units
cp "$library" runtime/libTamoMakeMenu.so.1
ln -s ../runtime/libTamoMakeMenu.so.1 lib/libTamoMakeMenu.so

# Free Pascal's default floating-point settings, as a Delphi host has them.
fpc -vew -Fu"$source/api" -FUunits -FE. -Fllib -omake_menu "$source/examples/make_menu.pas" >fpc.txt 2>&1 ||
    { echo "FAIL: fpc: $(cat fpc.txt)"; exit 1; }
readelf -d make_menu | grep -q 'NEEDED.*\[libTamoMakeMenu\.so\.1\]' ||
    { echo "FAIL: make_menu does not need libTamoMakeMenu.so.1: $(readelf -d make_menu | grep NEEDED)"; exit 1; }
export LD_LIBRARY_PATH=$work/runtime

ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=gray:s=352x288 -frames:v 1 back.png
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=160x120:r=25:d=2 -c:v mpeg4 clip.avi

# Arguments refused before the library is touched, the output among them
# when it names an input.
for arguments in "back.png clip.avi" "back.png clip.avi ./clip.avi"; do
    status=0
    ./make_menu $arguments >/dev/null 2>&1 || status=$?
    [ $status = 2 ] || { echo "FAIL: make_menu $arguments: exit status $status"; exit 1; }
done

# A failing call: its code reaches the host, and the exit status says so.
status=0
./make_menu back.png missing.avi missing.mpg >out.txt 2>err.txt || status=$?
[ $status = 1 ] || { echo "FAIL: a missing video gave exit status $status"; exit 1; }
grep -q "video 'missing.avi' failed with code 0x00C2B002" err.txt || { echo "FAIL: $(cat err.txt)"; exit 1; }

./make_menu back.png clip.avi menu.mpg >out.txt 2>/dev/null || { echo "FAIL: make_menu: $(cat out.txt)"; exit 1; }
grep -q "interface 1.2" out.txt || { echo "FAIL: no interface version: $(cat out.txt)"; exit 1; }
got=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
    -of csv=p=0 menu.mpg)
# One second at 25 frames per second is 25 + 1 frames of 720x576.
[ "$got" = "720,576,26" ] || { echo "FAIL: menu.mpg: width,height,frames $got"; exit 1; }
# 360x288 at left 180, top 144, a margin inside its edges; gray around it.
near "$(mean_colour menu.mpg 12 320:248:200:164)" "0 0 255" || { echo "FAIL: the video's place: $(mean_colour menu.mpg 12 320:248:200:164)"; exit 1; }
near "$(mean_colour menu.mpg 12 160:120:0:0)" "128 128 128" || { echo "FAIL: the background: $(mean_colour menu.mpg 12 160:120:0:0)"; exit 1; }

# A name that is not UTF-8 (Latin-1 bytes, as Linux allows) names its own
# file: the menu comes from that video and goes to that output, and a file
# whose name would stand for the bytes (a question mark) is left alone.
latin=$(printf 'caf\xe9')
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=160x120:r=25:d=2 -c:v mpeg4 "$latin.avi"
cp clip.avi 'caf?.avi'
printf precious >'menu?.mpg'
./make_menu back.png "$latin.avi" "$(printf 'menu\xe9.mpg')" >out.txt 2>&1 ||
    { echo "FAIL: make_menu on Latin-1 names: $(cat out.txt)"; exit 1; }
[ "$(cat 'menu?.mpg')" = precious ] || { echo "FAIL: make_menu wrote over 'menu?.mpg'"; exit 1; }
near "$(mean_colour "$(printf 'menu\xe9.mpg')" 12 320:248:200:164)" "255 0 0" ||
    { echo "FAIL: the Latin-1 named video did not reach its menu"; exit 1; }

# Ctrl+C on the terminal while the menu renders (a large master video makes
# that last about a second): the main thread stops it, and the file is a
# valid, shorter menu. script(1) gives the program a terminal, which its
# progress lines reach at once.
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=1.1 -c:v ffv1 large.mkv
expect_stop_by_ctrl_c "./make_menu back.png large.mkv stopped.mpg" stopped.mpg || exit 1
echo "PASS: the Pascal example made menu.mpg with libTamoMakeMenu.so.1 (26 frames of 720x576, the video in the middle) and stopped at Ctrl+C"
