#!/usr/bin/env bash
# The C# class as a .NET host developer uses it: the example and the class
# compiled with Mono's compiler, run by Mono against the built shared library,
# and the menu it renders decoded back.
#
#   check_csharp_example.sh LIBRARY SOURCE_DIR
#
# LIBRARY is the built libTamoMakeMenu.so.1. DllImport("TamoMakeMenu")
# looks for libTamoMakeMenu.so, which only a development install has; the
# program's own dllmap names the library by its SONAME instead, as a host
# shipped to users does.
set -euo pipefail
library=$(readlink -f "$1")
source=$2
. "$source/tests/support/colour_checks.sh"
. "$source/tests/support/example_stop.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# C# 5, the language of the compiler that comes with the .NET Framework
# (csc.exe in its folder), which many Windows hosts build with.
mcs -langversion:5 -warnaserror -out:make_menu.exe "$source/examples/make_menu.cs" "$source/api/TamoMakeMenu.cs"
cat >make_menu.exe.config <<CONFIG
<configuration>
  <dllmap dll="TamoMakeMenu" target="$library"/>
</configuration>
CONFIG

ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=gray:s=352x288 -frames:v 1 back.png
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=160x120:r=25:d=2 -c:v mpeg4 clip.avi

# Arguments refused before the library is touched.
status=0
mono make_menu.exe back.png clip.avi >/dev/null 2>&1 || status=$?
[ $status = 2 ] || { echo "FAIL: two arguments gave exit status $status"; exit 1; }

# A failing call: its code reaches the host, and the exit status says so.
status=0
mono make_menu.exe back.png missing.avi missing.mpg >out.txt 2>err.txt || status=$?
[ $status = 1 ] || { echo "FAIL: a missing video gave exit status $status"; exit 1; }
# A library of interface 1.2: MenuMaker passes names through the UTF-16 calls.
grep -q "TamoMakeMenu_AddVideoW failed with code 0x00C2B002" err.txt || { echo "FAIL: $(cat err.txt)"; exit 1; }
[ ! -e missing.mpg ] || { echo "FAIL: a failed host left missing.mpg"; exit 1; }

# An output that names an input, in another spelling too: refused with
# status 2, the input left as it was.
cp clip.avi same.avi
for output in same.avi ./same.avi "$work/same.avi" back.png; do
    status=0
    mono make_menu.exe back.png same.avi "$output" >/dev/null 2>&1 || status=$?
    [ $status = 2 ] || { echo "FAIL: the output $output, an input: exit status $status"; exit 1; }
done
cmp -s clip.avi same.avi || { echo "FAIL: the C# host overwrote its video"; exit 1; }

mono make_menu.exe back.png clip.avi menu.mpg >out.txt
cat out.txt
grep -q "interface 1.2" out.txt || { echo "FAIL: no interface version"; exit 1; }
grep -q "100% done" out.txt || { echo "FAIL: no progress"; exit 1; }
got=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
    -of csv=p=0 menu.mpg)
# One second at 25 frames per second is 25 + 1 frames of 720x576.
[ "$got" = "720,576,26" ] || { echo "FAIL: menu.mpg: width,height,frames $got"; exit 1; }
# The video sits in the middle, the gray background around it.
for crop in 160:120:0:0 160:120:560:456; do
    near "$(mean_colour menu.mpg 12 $crop)" "128 128 128" || { echo "FAIL: background at $crop: $(mean_colour menu.mpg 12 $crop)"; exit 1; }
done
# 360x288 at left 180, top 144; a margin inside its edges.
near "$(mean_colour menu.mpg 12 320:248:200:164)" "0 0 255" || { echo "FAIL: the video's place: $(mean_colour menu.mpg 12 320:248:200:164)"; exit 1; }
near "$(mean_colour menu.mpg 12 16:200:160:188)" "128 128 128" || { echo "FAIL: left of the video: $(mean_colour menu.mpg 12 16:200:160:188)"; exit 1; }

# Ctrl+C typed on the terminal while the menu renders: the main thread stops
# it, and the file is a valid, shorter menu. (Mono raises CancelKeyPress only
# for a program on a terminal: script(1) gives it one, and the Ctrl+C goes in
# through it; its console takes a terminal it knows, whatever TERM the caller
# has, "dumb" included, where it would not.) A large master video makes the
# rendering last about a second.
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=1.1 -c:v ffv1 large.mkv
expect_stop_by_ctrl_c "mono make_menu.exe back.png large.mkv stopped.mpg" stopped.mpg || exit 1
# MenuMaker disposed while Make runs on another thread: no crash, Make
# returns, and its file is a valid, shorter menu.
mcs -langversion:5 -warnaserror -out:dispose_during_make.exe "$source/tests/bindings/dispose_during_make.cs" "$source/api/TamoMakeMenu.cs"
cp make_menu.exe.config dispose_during_make.exe.config
mono dispose_during_make.exe back.png large.mkv disposed.mpg >dispose.txt 2>&1 ||
    { echo "FAIL: disposed while making: $(tail -n 5 dispose.txt)"; exit 1; }
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
    disposed.mpg)
[ "$frames" -gt 0 ] && [ "$frames" -lt 26 ] || { echo "FAIL: disposed.mpg has $frames frames"; exit 1; }
echo "disposed while making: disposed.mpg decodes to $frames of 26 frames"
# MenuMaker's methods for interface 1.1. The clip is a second of red, then
# one of blue: from 500 ms on and looped, the menu's two seconds show red
# from its start, then blue, then red again once the loop began once more.
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=160x120:r=25:d=1 -f lavfi \
    -i color=c=blue:s=160x120:r=25:d=1 -filter_complex '[0][1]concat=n=2:v=1:a=0' -c:v mpeg4 -q:v 2 halves.avi
mcs -langversion:5 -warnaserror -out:menu_maker_1_1.exe "$source/tests/bindings/menu_maker_1_1.cs" "$source/api/TamoMakeMenu.cs"
cp make_menu.exe.config menu_maker_1_1.exe.config
mono menu_maker_1_1.exe back.png halves.avi looped.mpg >interface.txt 2>&1 ||
    { echo "FAIL: MenuMaker's 1.1 methods: $(cat interface.txt)"; exit 1; }
got=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,display_aspect_ratio \
    -of csv=p=0 looped.mpg)
# Two seconds at 25 frames per second: 50 + 1 frames, though the clip has
# 1.5 seconds from its start on.
[ "$got" = "16:9,51" ] || { echo "FAIL: looped.mpg: aspect,frames $got"; exit 1; }
for frame_colour in "5 255 0 0" "20 0 0 255" "45 255 0 0"; do
    set -- $frame_colour
    near "$(mean_colour looped.mpg "$1" 320:248:200:164)" "$2 $3 $4" ||
        { echo "FAIL: looped.mpg frame $1: $(mean_colour looped.mpg "$1" 320:248:200:164), not $2 $3 $4"; exit 1; }
done
echo "MenuMaker's 1.1 methods: looped.mpg is 51 frames of 16:9, the video started at 500 ms and looped"
# Names in Japanese, Greek and Cyrillic, through the UTF-16 calls.
cp back.png "фон 背景.png"
cp clip.avi "動画 βίντεο.avi"
mono make_menu.exe "фон 背景.png" "動画 βίντεο.avi" "メニュー Меню.mpg" >names.txt 2>&1 ||
    { echo "FAIL: names beyond ASCII: $(cat names.txt)"; exit 1; }
near "$(mean_colour "メニュー Меню.mpg" 12 320:248:200:164)" "0 0 255" ||
    { echo "FAIL: the video of メニュー Меню.mpg: $(mean_colour "メニュー Меню.mpg" 12 320:248:200:164)"; exit 1; }
near "$(mean_colour "メニュー Меню.mpg" 12 160:120:0:0)" "128 128 128" ||
    { echo "FAIL: the background of メニュー Меню.mpg"; exit 1; }
echo "names beyond ASCII: メニュー Меню.mpg of фон 背景.png and 動画 βίντεο.avi"
# Against a library of interface 1.1, which lacks the UTF-16 calls:
# MenuMaker passes names through the ANSI ones, and the menu is made.
cc -shared -fPIC -o libTamoMakeMenu-1.1.so "$source/tests/bindings/interface_1_1_library.c" -ldl
cp make_menu.exe make_menu_1_1.exe
cat >make_menu_1_1.exe.config <<CONFIG
<configuration>
  <dllmap dll="TamoMakeMenu" target="$work/libTamoMakeMenu-1.1.so"/>
</configuration>
CONFIG
status=0
TAMO_REAL_LIBRARY=$library mono make_menu_1_1.exe back.png missing.avi missing.mpg >old.txt 2>&1 || status=$?
[ $status = 1 ] || { echo "FAIL: a 1.1 library, a missing video: exit status $status: $(cat old.txt)"; exit 1; }
grep -q "TamoMakeMenu_AddVideo failed with code 0x00C2B002" old.txt ||
    { echo "FAIL: a 1.1 library: $(cat old.txt)"; exit 1; }
TAMO_REAL_LIBRARY=$library mono make_menu_1_1.exe back.png clip.avi old.mpg >old.txt 2>&1 ||
    { echo "FAIL: a 1.1 library: $(cat old.txt)"; exit 1; }
grep -q "interface 1.1" old.txt || { echo "FAIL: a 1.1 library's version: $(cat old.txt)"; exit 1; }
near "$(mean_colour old.mpg 12 320:248:200:164)" "0 0 255" || { echo "FAIL: the video of old.mpg"; exit 1; }
echo "a library of interface 1.1: MenuMaker took the ANSI calls and made old.mpg"
echo "PASS: the C# example under Mono made menu.mpg: 26 frames of 720x576, the video in the middle"
