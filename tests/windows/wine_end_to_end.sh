#!/usr/bin/env bash
# What only Windows has, and the built programs end to end, under Wine:
#
#   wine_end_to_end.sh CASE
#
# CASE: render | registry | paths | open-elsewhere | free-library | tool | tool-names | tool-paths | tool-4k | tool-files | tool-stop | package |
# package-words | pascal-package | msvc-package.
# The environment names the programs (set by tests/windows/CMakeLists.txt):
# TAMO_WINE_RUN, TAMO_DLL, TAMO_HOST, TAMO_HOLD, TAMO_TOOL; for package also
# TAMO_PACKAGE (dist/windows-ARCH) and TAMO_MINGW_TRIPLE; for pascal-package
# TAMO_PACKAGE and TAMO_FPC (Free Pascal's compiler for this architecture); for msvc-package
# TAMO_PACKAGE and TAMO_ARCH (i686 or x86_64). Fixtures are made
# and results decoded back with the Linux ffmpeg and ffprobe.
set -euo pipefail
case_name=$1
source "$(dirname "$0")/../support/colour_checks.sh"
work=$(mktemp -d /tmp/tamo-wine-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
# The Windows name of a Unix path: drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
ffmpeg_quiet() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
wine_run() { "$TAMO_WINE_RUN" "$@"; }

# The host beside its own scripts: a copy in this test's folder.
cp "$TAMO_HOST" host.exe
dll=${TAMO_PACKAGE:+$TAMO_PACKAGE/bin/TamoMakeMenu.dll}
host() { wine_run "$(windows_path "$work/host.exe")" "$(windows_path "${dll:-$TAMO_DLL}")" "$@"; }

expect_host() {
    local expected=$1
    shift
    local got
    # The host's exit status says what its output says.
    got=$(host "$@" | tr -d '\r' | tail -n 1) || true
    [ "$got" = "$expected" ] || fail "host $*: '$got', expected '$expected'"
}

frames_of() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$1"; }
size_of() {
    ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of default=nw=1:nk=1 "$1" | paste -sd x
}

# A name given verbatim: "\\?\" before the Windows name.
verbatim() { printf '\\\\?\\%s' "$(windows_path "$1")"; }
# A share of this test's folder, \\$share in Windows names (Wine's shares
# are links in the prefix's dosdevices/unc), gone when the test ends.
share_to_work() {
    share="tamo-$$\\work"
    mkdir -p "$TAMO_WINE_PREFIX/dosdevices/unc/tamo-$$"
    ln -s "$work" "$TAMO_WINE_PREFIX/dosdevices/unc/tamo-$$/work"
    trap 'rm -rf "$work" "$TAMO_WINE_PREFIX/dosdevices/unc/tamo-$$"; rmdir "$TAMO_WINE_PREFIX/dosdevices/unc" 2>/dev/null' EXIT
}

make_clip() { ffmpeg_quiet -f lavfi -i "color=c=$2:s=160x120:r=25:d=${3:-4}" "${@:4}" "$1"; }

case "$case_name" in
render)
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    make_clip red.avi red 4 -c:v mpeg4
    ffmpeg_quiet -f lavfi -i color=c=lime:s=160x120:r=15:d=4 -f lavfi -i sine=r=22050:d=4 \
        -c:v amv -c:a adpcm_ima_amv -ac 1 -block_size 1470 -strict -1 -f amv green.amv
    make_clip blue.rm blue 4 -c:v rv10 -s 176x144
    expect_host "result=1 code=0x00000000" render "$(windows_path "$work/back.png")" \
        "$(windows_path "$work/menu.vob")" "$(windows_path "$work/red.avi")" "$(windows_path "$work/green.amv")" \
        "$(windows_path "$work/blue.rm")"
    [ "$(size_of menu.vob)" = 720x480 ] || fail "menu size $(size_of menu.vob)"
    # 3 seconds at 29.97 frames per second: floor(3 x 29.97) + 1 frames.
    [ "$(frames_of menu.vob)" = 90 ] || fail "menu frames $(frames_of menu.vob)"
    # The .rm went through its script (its colours below say so), which was
    # gone once the host closed its handle.
    [ -z "$(ls ./*.avs 2>/dev/null)" ] || fail "scripts left: $(ls ./*.avs)"
    for frame in 0 45 89; do
        near "$(mean_colour menu.vob $frame 100:60:300:20)" "128 128 128" || fail "background at frame $frame"
        near "$(mean_colour menu.vob $frame 120:80:60:200)" "255 0 0" || fail "AVI at frame $frame"
        near "$(mean_colour menu.vob $frame 120:80:230:200)" "0 255 0" || fail "AMV at frame $frame"
        near "$(mean_colour menu.vob $frame 120:80:400:200)" "0 0 255" || fail ".rm at frame $frame"
    done
    ;;
registry)
    # Each state of the value "wind", written with Wine's reg; the trace of a
    # failing Make reaches OutputDebugStringA unchanged or not at all.
    key='HKLM\SOFTWARE\Tamoline\Debug'
    traced() { { WINEDEBUG=-all,+debugstr host make-empty 2>&1 >/dev/null || true; } | tr -d '\r'; }
    check_state() {
        local what=$1 on=$2 trace
        trace=$(traced)
        if [ "$on" = on ]; then
            grep -qF 'OutputDebugStringA "TamoMakeMenu_Make...err=0x2a8b001"' <<<"$trace" || fail "$what: no trace"
        else
            ! grep -q OutputDebugStringA <<<"$trace" || fail "$what: traced while off: $trace"
        fi
    }
    wine_run reg delete "$key" /f >/dev/null 2>&1 || true
    check_state "no key" off
    states=(
        "REG_DWORD 1:on" "REG_DWORD 0:off" "REG_BINARY 01000000:on" "REG_BINARY 00000080:on"
        "REG_BINARY 0000000000:off" "REG_BINARY 01000000000000:off" "REG_SZ 1:on" "REG_SZ 0:on" "REG_QWORD 1:off"
    )
    for state in "${states[@]}"; do
        type=${state%% *} rest=${state#* }
        data=${rest%%:*} on=${rest##*:}
        wine_run reg add "$key" /v wind /t "$type" /d "$data" /f >/dev/null
        check_state "$type $data" "$on"
    done
    wine_run reg add "$key" /v wind /t REG_SZ /d "" /f >/dev/null
    check_state "empty string" off
    wine_run reg delete "$key" /v wind /f >/dev/null
    check_state "no value" off
    wine_run reg delete "$key" /f >/dev/null
    # The views of the README's two lines: on 64-bit Windows the 64-bit DLL
    # reads the 64-bit one alone; 32-bit Windows has one view, /reg:32's.
    if [ "$TAMO_ARCH" = x86_64 ]; then
        wine_run reg add "$key" /v wind /t REG_DWORD /d 1 /f /reg:32 >/dev/null
        check_state "the 32-bit view alone" off
        wine_run reg add "$key" /v wind /t REG_DWORD /d 1 /f /reg:64 >/dev/null
        check_state "both views" on
        wine_run reg delete "$key" /f /reg:64 >/dev/null
        wine_run reg delete "$key" /f /reg:32 >/dev/null
    else
        wine_run reg add "$key" /v wind /t REG_DWORD /d 1 /f /reg:32 >/dev/null
        check_state "/reg:32 on 32-bit Windows" on
        wine_run reg delete "$key" /f /reg:32 >/dev/null
    fi
    ;;
paths)
    mkdir -p sub 'with space'
    make_clip sub/clip.avi red 1 -c:v mpeg4
    cp sub/clip.avi 'with space/clip.avi'
    cp sub/clip.avi 'café.avi'
    cp sub/clip.avi 'αβ.avi'
    ok="result=1 code=0x00000000" missing="result=0 code=0x00C2B002"
    expect_host "$ok" add "$(windows_path "$work/sub/clip.avi")"
    expect_host "$ok" add "Z:$work/sub/clip.avi"
    expect_host "$ok" add "$(windows_path "$work/sub/../sub/./clip.avi")"
    expect_host "$ok" add "$(windows_path "$work/with space/clip.avi")"
    expect_host "$ok" add 'sub\clip.avi'
    expect_host "$missing" add "$(windows_path "$work/sub/cl*p.avi")"
    expect_host "$missing" add "$(windows_path "$work/sub/cli?.avi")"
    expect_host "$missing" add "$(windows_path "$work/sub")"
    expect_host "$missing" add "$(windows_path "$work/sub/none.avi")"
    expect_host "$missing" add "Y:\\no\\such\\drive.avi"
    # Names beyond ASCII: Wine reads the Unix arguments as UTF-8 and gives the
    # program its ANSI code page's (1252) bytes. A name that code page holds
    # works (é is 0xE9); one it cannot hold reaches the program with "?" in
    # place of each such letter, a name of no file.
    LC_ALL=C.UTF-8 expect_host "$ok" add "$(windows_path "$work/café.avi")"
    LC_ALL=C.UTF-8 expect_host "$missing" add "$(windows_path "$work/αβ.avi")"
    # Names given verbatim, on a drive and on a share: the "?" of the prefix
    # is no wildcard, one after it still is.
    share_to_work
    expect_host "$ok" add "$(verbatim "$work/sub/clip.avi")"
    expect_host "$ok" add "\\\\?\\UNC\\$share\\sub\\clip.avi"
    expect_host "$missing" add "$(verbatim "$work/sub/cli?.avi")"
    expect_host "$missing" add "$(verbatim "$work/sub/cl*p.avi")"
    # A menu of verbatim names only, decoded back.
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    expect_host "$ok" render "$(verbatim "$work/back.png")" "\\\\?\\UNC\\$share\\menu.mpg" \
        "$(verbatim "$work/sub/clip.avi")" "\\\\?\\UNC\\$share\\with space\\clip.avi"
    # Video 1 lasts a second, and so does the menu.
    [ "$(frames_of menu.mpg)" -ge 25 ] || fail "verbatim menu frames $(frames_of menu.mpg)"
    near "$(mean_colour menu.mpg 10 100:60:300:20)" "128 128 128" || fail "verbatim background"
    near "$(mean_colour menu.mpg 10 120:80:60:200)" "255 0 0" || fail "verbatim video 1"
    near "$(mean_colour menu.mpg 10 120:80:230:200)" "255 0 0" || fail "verbatim video 2"
    # Devices, alone or with folders in front (whose Unix file of that name
    # Wine's own devices hide): refused at once as a video that is not there
    # and as a background that does not open (one without an extension has
    # no extension first).
    cp sub/clip.avi sub/AUX.mp4
    cp back.png sub/com1.png
    for device in COM1 AUX.mp4 NUL CON LPT1.txt '\\.\COM1' "$(windows_path "$work/sub/COM1")" \
        "$(windows_path "$work/sub/AUX.mp4")" 'sub\nul.avi'; do
        expect_host "$missing" add "$device"
    done
    for device in COM1.png AUX.mp4 NUL.jpg CON.png LPT1.txt '\\.\COM1' "$(windows_path "$work/sub/com1.png")"; do
        expect_host "result=0 code=0x00B6B001" background "$device"
    done
    expect_host "result=0 code=0x0095B002" background COM1
    expect_host "$ok" background "$(windows_path "$work/back.png")"
    ;;
open-elsewhere)
    make_clip clip.avi red 1 -c:v mpeg4
    cp "$TAMO_HOLD" hold.exe
    for share in none read; do
        rm -f ready release
        wine_run "$(windows_path "$work/hold.exe")" "$(windows_path "$work/clip.avi")" $share \
            "$(windows_path "$work/ready")" "$(windows_path "$work/release")" &
        holder=$!
        for _ in $(seq 300); do [ -e ready ] && break; sleep 0.1; done
        [ -e ready ] || fail "the holder did not start"
        if [ $share = none ]; then
            # Open and shared with nobody: the size is read, the open fails.
            expect_host "result=0 code=0x0136B001" add "$(windows_path "$work/clip.avi")"
        else
            expect_host "result=1 code=0x00000000" add "$(windows_path "$work/clip.avi")"
        fi
        touch release
        wait $holder
    done
    ;;
free-library)
    # FreeLibrary while a Make on threads renders: the host ends cleanly, the
    # menu is whole, and the DLL goes once the Make has returned.
    cp "$TAMO_FREE_HOST" free_host.exe
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    ffmpeg_quiet -f lavfi -i testsrc=s=640x360:r=25:d=4 -c:v mpeg4 long.avi
    got=$(wine_run "$(windows_path "$work/free_host.exe")" "$(windows_path "${dll:-$TAMO_DLL}")" \
        "$(windows_path "$work/back.png")" "$(windows_path "$work/long.avi")" "$(windows_path "$work/menu.mpg")" |
        tr -d '\r' | tail -n 1) || fail "the host that freed the DLL during Make: '$got'"
    [ "$got" = "made=1 unloaded=1" ] || fail "the host that freed the DLL during Make: '$got'"
    # A Make on threads that fails gives its 0 as well, and lets the DLL go.
    got=$(wine_run "$(windows_path "$work/free_host.exe")" "$(windows_path "${dll:-$TAMO_DLL}")" \
        "$(windows_path "$work/back.png")" "$(windows_path "$work/long.avi")" "$(windows_path "$work/none/menu.mpg")" |
        tr -d '\r' | tail -n 1) || fail "the host whose Make failed: '$got'"
    [ "$got" = "made=0 unloaded=1" ] || fail "the host whose Make failed: '$got'"
    # The master video's 100 frames, and the menu ends with it.
    [ "$(frames_of menu.mpg)" = 100 ] || fail "menu frames $(frames_of menu.mpg)"
    [ "$(size_of menu.mpg)" = 1280x720 ] || fail "menu size $(size_of menu.mpg)"
    ;;
tool)
    cp "$TAMO_TOOL" tamomakemenu.exe
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    make_clip a.avi red 3 -c:v mpeg4
    make_clip b.rm blue 3 -c:v rv10 -s 176x144
    wine_run "$(windows_path "$work/tamomakemenu.exe")" -q -b back.png -o 'out\menu.mpg' -t 2 --grid 2x1 \
        a.avi b.rm 2>err.txt && fail "a missing output folder was accepted"
    grep -q "output file 'out.menu.mpg': the file cannot be created; check that its folder exists" err.txt ||
        fail "the missing folder is not named: $(cat err.txt)"
    mkdir out
    wine_run "$(windows_path "$work/tamomakemenu.exe")" -q -b back.png -o 'out\menu.mpg' -t 2 --grid 2x1 \
        a.avi b.rm || fail "tamomakemenu failed"
    [ "$(frames_of out/menu.mpg)" = 51 ] || fail "menu frames $(frames_of out/menu.mpg)"
    [ "$(size_of out/menu.mpg)" = 720x576 ] || fail "menu size $(size_of out/menu.mpg)"
    [ -z "$(ls ./*.avs 2>/dev/null)" ] || fail "scripts left beside tamomakemenu.exe: $(ls ./*.avs)"
    ;;
tool-paths)
    # Verbatim names for every file of a run, and devices refused before
    # anything opens them (the tool's look at a video's shape read COM1 and
    # waited for ever: a run that still does fails here after two minutes).
    cp "$TAMO_TOOL" tamomakemenu.exe
    tool() { timeout 120 "$TAMO_WINE_RUN" "$(windows_path "$work/tamomakemenu.exe")" "$@"; }
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    make_clip a.avi red 2 -c:v mpeg4
    share_to_work
    tool -q -b "$(verbatim "$work/back.png")" -o "\\\\?\\UNC\\$share\\menu.mpg" -s 320x240 -t 1 --grid 2x1 \
        "$(verbatim "$work/a.avi")" "\\\\?\\UNC\\$share\\a.avi" 2>err.txt || fail "verbatim names: $(cat err.txt)"
    [ "$(frames_of menu.mpg)" = 26 ] || fail "verbatim menu frames $(frames_of menu.mpg)"
    near "$(mean_colour menu.mpg 12 40:40:60:100)" "255 0 0" || fail "verbatim video 1"
    near "$(mean_colour menu.mpg 12 40:40:220:100)" "255 0 0" || fail "verbatim video 2"
    ls | grep -q partial && fail "temporaries left: $(ls)"
    refused() {  # status, words, arguments...
        local expected=$1 words=$2 status=0
        shift 2
        tool -q -o refused.mpg "$@" 2>err.txt || status=$?
        [ $status = "$expected" ] && grep -qF "$words" err.txt || fail "$*: status $status: $(cat err.txt)"
        [ ! -e refused.mpg ] || fail "$*: refused.mpg was written"
    }
    for device in COM1 AUX.mp4 '\\.\COM1' "$(windows_path "$work/AUX.mp4")" 'sub\LPT1.avi'; do
        refused 1 "video 2 '$device': it names a device, not a file; videos are read from files only (error 0x00C2B002)" \
            -b back.png --grid 2x1 a.avi "$device"
    done
    refused 1 "background picture 'COM1.png': it names a device, not a file" -b COM1.png --grid 1x1 a.avi
    refused 1 "sound 'COM1': it names a device, not a file" -b back.png --audio COM1 --grid 1x1 a.avi
    # With --progress json, the last line gives the library's code.
    refused 1 '"code":"0x00C2B002"' --progress json -b back.png --grid 1x1 AUX.mp4
    # A file beside them whose name only starts like one is a file.
    cp a.avi com10.avi
    tool -q -b back.png -o menu.mpg -s 320x240 -t 1 --grid 1x1 com10.avi 2>err.txt || fail "com10.avi: $(cat err.txt)"
    ;;
tool-4k)
    # A 3840x2160 menu on the tool's default threads: on 32-bit Windows as
    # many as the address space holds (the 32-bit tool is large-address-aware,
    # so 4 GB on 64-bit Windows; a copy without that flag has 2 GB, as on
    # 32-bit Windows). Five seconds fill the queues of every thread.
    cp "$TAMO_TOOL" tamomakemenu.exe
    copies=(tamomakemenu.exe)
    if [ "$TAMO_ARCH" = i686 ]; then
        python3 - tamomakemenu.exe tamomakemenu-2gb.exe <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
header = int.from_bytes(data[0x3C:0x40], "little")
characteristics = header + 22
flags = int.from_bytes(data[characteristics:characteristics + 2], "little")
assert flags & 0x20, "the tool is not large-address-aware"
data[characteristics:characteristics + 2] = (flags & ~0x20).to_bytes(2, "little")
open(sys.argv[2], "wb").write(data)
PYTHON
        copies+=(tamomakemenu-2gb.exe)
    fi
    ffmpeg_quiet -f lavfi -i color=c=gray:s=3840x2160 -frames:v 1 back.png
    ffmpeg_quiet -f lavfi -i color=c=red:s=640x360:r=25:d=6 -c:v mpeg4 red.avi
    for copy in "${copies[@]}"; do
        wine_run "$(windows_path "$work/$copy")" -q -b back.png -o menu.mpg -s 3840x2160 -t 5 --grid 2x2 \
            red.avi red.avi red.avi red.avi 2>err.txt || fail "$copy at 3840x2160: $(cat err.txt)"
        [ "$(size_of menu.mpg)" = 3840x2160 ] || fail "$copy: menu size $(size_of menu.mpg)"
        [ "$(frames_of menu.mpg)" = 126 ] || fail "$copy: menu frames $(frames_of menu.mpg)"
        for frame in 0 125; do
            near "$(mean_colour menu.mpg $frame 200:200:860:440)" "255 0 0" || fail "$copy: video 1 at frame $frame"
            near "$(mean_colour menu.mpg $frame 200:200:2780:1520)" "255 0 0" || fail "$copy: video 4 at frame $frame"
            near "$(mean_colour menu.mpg $frame 16:16:0:0)" "128 128 128" || fail "$copy: background at frame $frame"
        done
        rm menu.mpg
        echo "$copy made a 3840x2160 menu on its default threads"
    done
    ;;
tool-names)
    # Names in Japanese, Greek and Cyrillic, which the prefix's ANSI code page
    # (1252) cannot hold, given on the command line: the tool reads it as
    # UTF-16 and passes the names through the wide calls, as background, as
    # videos (one read through its script) and as output, from a folder so
    # named; its messages and JSON carry them as UTF-8. Then a path of more
    # than 300 characters.
    export LC_ALL=C.UTF-8
    names="名前 Όνομα Имя"
    mkdir -p "$names/bin"
    cp "$TAMO_TOOL" "$names/bin/tamomakemenu.exe"
    tool() { wine_run "$(windows_path "$work/$names/bin/tamomakemenu.exe")" "$@"; }
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 "$names/фон.png"
    make_clip "$names/видео.avi" red 3 -c:v mpeg4
    make_clip "$names/動画 βίντεο.rm" blue 3 -c:v rv10 -s 176x144
    output="$names/メニュー Μενού.mpg"
    tool -q -b "$(windows_path "$work/$names/фон.png")" -o "$(windows_path "$work/$output")" -s 320x240 -t 1 \
        --grid 2x1 "$(windows_path "$work/$names/видео.avi")" "$(windows_path "$work/$names/動画 βίντεο.rm")" \
        2>err.txt || fail "names beyond the ANSI code page: $(cat err.txt)"
    [ "$(frames_of "$output")" = 26 ] || fail "$output: $(frames_of "$output") frames"
    near "$(mean_colour "$output" 12 40:40:60:100)" "255 0 0" || fail "the .avi in $output"
    near "$(mean_colour "$output" 12 40:40:220:100)" "0 0 255" || fail "the .rm in $output"
    [ -z "$(find "$work" -name '*.avs')" ] || fail "scripts left: $(find "$work" -name '*.avs')"
    # The buttons' files beside a menu so named: written under their names.
    tool -q -b "$(windows_path "$work/$names/фон.png")" -o "$(windows_path "$work/$names/ボタン.mpg")" -s 320x240 \
        -t 1 --grid 1x1 --buttons "$(windows_path "$work/$names/ボタン.xml")" "$(windows_path "$work/$names/видео.avi")" \
        2>err.txt || fail "buttons beside a menu so named: $(cat err.txt)"
    grep -q "<spu" "$names/ボタン.xml" || fail "the buttons' XML: $(ls "$names")"
    [ "$(ls "$names" | grep -c '^ボタン.*\.png$')" = 2 ] || fail "the buttons' pictures: $(ls "$names")"
    # A video that is not there: the message names it in UTF-8, and so does
    # the JSON line.
    status=0
    tool -q -b "$(windows_path "$work/$names/фон.png")" -o menu.mpg --grid 1x1 "日本 ελληνικά.avi" 2>err.txt ||
        status=$?
    [ $status = 1 ] || fail "a missing video: status $status: $(cat err.txt)"
    grep -qF "'日本 ελληνικά.avi'" err.txt || fail "the missing video is not named in UTF-8: $(cat err.txt)"
    status=0
    tool --progress json -b "$(windows_path "$work/$names/фон.png")" -o "Меню.mpg" --grid 1x1 "日本.avi" \
        2>json.txt || status=$?
    [ $status = 1 ] || fail "a missing video, JSON: status $status"
    tr -d '\r' <json.txt | tail -n 1 | python3 -c 'import json, sys
last = json.loads(sys.stdin.read())
sys.exit(0 if last["output"] == "Меню.mpg" and "日本.avi" in last["message"] else 1)' ||
        fail "the JSON line does not carry the names: $(tail -n 1 json.txt)"
    # A path of more than 300 characters, as background, video and output.
    long=$names
    while [ ${#long} -le 300 ]; do long="$long/$(printf 'folder-%03d-длинный' ${#long})"; done
    mkdir -p "$long"
    cp "$names/фон.png" "$long/фон.png"
    cp "$names/動画 βίντεο.rm" "$long/動画.rm"
    cp "$names/видео.avi" "$long/видео.avi"
    output="$long/メニュー.mpg"
    tool -q -b "$(windows_path "$work/$long/фон.png")" -o "$(windows_path "$work/$output")" -s 320x240 -t 1 \
        --grid 2x1 "$(windows_path "$work/$long/видео.avi")" "$(windows_path "$work/$long/動画.rm")" \
        2>err.txt || fail "a path of ${#output} characters: $(cat err.txt)"
    [ "$(frames_of "$output")" = 26 ] || fail "the menu at ${#output} characters: $(frames_of "$output") frames"
    near "$(mean_colour "$output" 12 40:40:220:100)" "0 0 255" || fail "the .rm at ${#output} characters"
    echo "the tool took names in Japanese, Greek and Cyrillic and a path of ${#output} characters"
    ;;
tool-files)
    # Nothing the tool was not asked to write changes, a failed run keeps the
    # file that was there, and a sound that changes midway keeps its pitch.
    cp "$TAMO_TOOL" tamomakemenu.exe
    tool() { wine_run "$(windows_path "$work/tamomakemenu.exe")" "$@"; }
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    make_clip a.avi red 4 -c:v mpeg4
    cp back.png back-kept.png
    status=0
    tool -q -b back.png --preview back.png --grid 1x1 a.avi 2>err.txt || status=$?
    [ $status = 2 ] || fail "--preview over the background: status $status: $(cat err.txt)"
    cmp -s back.png back-kept.png || fail "the background was overwritten"
    echo "the menu that was here before" >old.gxf
    cp old.gxf old-kept.gxf
    status=0
    tool -q -b back.png -o old.gxf -s 352x288 --grid 1x1 a.avi 2>err.txt || status=$?
    [ $status = 1 ] || fail "refused header: status $status: $(cat err.txt)"
    cmp -s old.gxf old-kept.gxf || fail "a refused header destroyed the old file"
    ls | grep -q partial && fail "temporary files left: $(ls)"
    # A name beyond ASCII that the ANSI code page holds (é): the menu takes
    # its place, with and without sound, and an input of that name is one.
    echo "the old menu" >café.mpg
    for sound in "" --silence; do
        LC_ALL=C.UTF-8 tool -q -b back.png -o café.mpg -s 320x240 -t 1 $sound --grid 1x1 a.avi 2>err.txt ||
            fail "the output café.mpg ${sound}: $(cat err.txt)"
        [ "$(frames_of café.mpg)" = 26 ] || fail "café.mpg ${sound} is not the new menu: $(ls)"
        ls | grep -q partial && fail "temporary files left for café.mpg ${sound}: $(ls)"
    done
    cp a.avi clé.avi
    status=0
    LC_ALL=C.UTF-8 tool -q -b back.png -o 'CLÉ.AVI' --grid 1x1 clé.avi 2>err.txt || status=$?
    [ $status = 2 ] || fail "the output CLÉ.AVI, the input clé.avi: status $status: $(cat err.txt)"
    cmp -s a.avi clé.avi || fail "the input clé.avi was overwritten"
    # An old menu that a player holds open, sharing it for deletion: the new
    # one takes its name, and the old one goes only once the player lets go;
    # held without that share, the old one stays and the run fails.
    cp "$TAMO_HOLD" hold.exe
    for share in delete read; do
        echo "the menu a player holds" >held.mpg
        rm -f ready release
        wine_run "$(windows_path "$work/hold.exe")" "$(windows_path "$work/held.mpg")" $share \
            "$(windows_path "$work/ready")" "$(windows_path "$work/release")" &
        holder=$!
        for _ in $(seq 300); do [ -e ready ] && break; sleep 0.1; done
        [ -e ready ] || fail "the holder did not start"
        status=0
        tool -q -b back.png -o held.mpg -s 320x240 -t 1 --grid 1x1 a.avi 2>err.txt || status=$?
        touch release
        wait $holder
        if [ $share = delete ]; then
            [ $status = 0 ] || fail "a held menu with delete sharing: status $status: $(cat err.txt)"
            [ "$(frames_of held.mpg)" = 26 ] || fail "the new menu is not in place: $(ls)"
        else
            [ $status = 1 ] || fail "a held menu: status $status: $(cat err.txt)"
            grep -q "a player holds" held.mpg || fail "the held menu was lost"
        fi
        ls | grep -q partial && fail "temporary files left with $share sharing: $(ls)"
    done
    ffmpeg_quiet -f lavfi -i sine=f=440:d=2 -ac 2 -ar 48000 -c:a aac part1.aac
    ffmpeg_quiet -f lavfi -i sine=f=880:d=2 -ac 1 -ar 8000 -c:a aac part2.aac
    cat part1.aac part2.aac >tone.aac
    tool -q -b back.png -o menu.mpg -s 320x240 -t 4 --audio tone.aac --grid 1x1 a.avi 2>err.txt ||
        fail "a sound that turns mono: $(cat err.txt)"
    ffmpeg -nostdin -v error -i menu.mpg -map 0:a:0 -ac 1 -ar 48000 -f s16le sound.raw
    hertz=$(python3 -c '
import struct, sys
data = open("sound.raw", "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data)
window = samples[int(2.5 * 48000):int(3.5 * 48000)]
print(sum(1 for a, b in zip(window, window[1:]) if a < 0 <= b))')
    [ "$hertz" -ge 860 ] && [ "$hertz" -le 900 ] || fail "after the change the tone is $hertz Hz, not 880"
    ;;
tool-stop)
    cp "$TAMO_TOOL" tamomakemenu.exe
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    ffmpeg_quiet -f lavfi -i testsrc=s=352x288:r=25:d=60 -c:v mpeg4 -q:v 10 long.avi
    # Ctrl-C reaches a Wine console program as SIGINT, which Wine passes to
    # the console control handlers as CTRL_C_EVENT. The program is started
    # straight from here, so that the signal goes to it; on one thread, so
    # that the stop comes well before the end.
    "$TAMO_WINE_RUN" "$(windows_path "$work/tamomakemenu.exe")" -j 1 -b back.png -o menu.mpg -t 60 --grid 1x1 \
        long.avi >out.txt 2>err.txt &
    tool=$!
    for _ in $(seq 600); do grep -q '% done' err.txt 2>/dev/null && break; sleep 0.1; done
    grep -q '% done' err.txt || fail "no progress: $(cat err.txt)"
    kill -INT $tool
    status=0
    wait $tool || status=$?
    [ $status = 130 ] || fail "exit status $status: $(cat err.txt)"
    grep -q "holds a valid menu, shorter than asked" err.txt || fail "message: $(cat err.txt)"
    frames=$(frames_of menu.mpg)
    [ "$frames" -gt 0 ] && [ "$frames" -lt 1501 ] || fail "frames after the stop: $frames"
    ;;
tool-temporaries)
    # Each run's temporaries are its own: two runs on one output at once never
    # mix, a file where an earlier version made its temporary stays as it
    # was, an output without an extension takes --format, a read-only one is
    # refused, and nothing of a run is left.
    cp "$TAMO_TOOL" tamomakemenu.exe
    tool() { wine_run "$(windows_path "$work/tamomakemenu.exe")" "$@"; }
    ffmpeg_quiet -f lavfi -i color=c=gray:s=320x240 -frames:v 1 back.png
    make_clip a.avi red 1 -c:v mpeg4
    ffmpeg_quiet -f lavfi -i testsrc=s=320x240:r=25:d=20 -c:v mpeg4 long.avi
    echo "somebody's file" >same.mpg.partial-video.mpg
    cp same.mpg.partial-video.mpg planted-kept
    for round in 1 2 3; do
        rm -f same.mpg
        tool -q -b back.png -o same.mpg -t 20 --grid 1x1 long.avi 2>err-a.txt &
        first=$!
        sleep "0.$((RANDOM % 9))"
        tool -q -b back.png -o same.mpg -s 320x240 --grid 1x1 a.avi 2>err-b.txt || fail "run B: $(cat err-b.txt)"
        wait $first || fail "run A: $(cat err-a.txt)"
        frames=$(frames_of same.mpg)
        [ "$frames" = 25 ] || [ "$frames" = 500 ] || fail "round $round: $frames frames under the name"
        ffmpeg -nostdin -v error -i same.mpg -f null - 2>decode.txt
        [ -s decode.txt ] && fail "round $round: decode errors: $(cat decode.txt)"
        ls | grep -q '\.partial-[0-9]' && fail "round $round: a run's folder was left: $(ls)"
    done
    cmp -s same.mpg.partial-video.mpg planted-kept || fail "the file at an old temporary name was changed"
    tool -q -b back.png -o - --format mpeg -s 320x240 --grid 1x1 a.avi >standard.out 2>err.txt ||
        fail "-o - --format mpeg: $(cat err.txt)"
    [ "$(frames_of standard.out)" = 25 ] || fail "standard output holds $(frames_of standard.out) frames"
    tool -q -b back.png -o NUL --format mpeg --silence -s 320x240 --grid 1x1 a.avi 2>err.txt ||
        fail "-o NUL --format mpeg: $(cat err.txt)"
    status=0
    tool -q -b back.png -o NUL -s 320x240 --grid 1x1 a.avi 2>err.txt || status=$?
    [ $status = 2 ] && grep -q -- "--format" err.txt || fail "NUL without --format: status $status: $(cat err.txt)"
    echo "a kept menu" >kept.mpg
    chmod 444 kept.mpg
    status=0
    tool -q -b back.png -o kept.mpg -s 320x240 --grid 1x1 a.avi 2>err.txt || status=$?
    [ $status = 1 ] && grep -q "is read-only" err.txt || fail "a read-only output: status $status: $(cat err.txt)"
    grep -q "a kept menu" kept.mpg || fail "the read-only output was replaced"
    ls | grep -q '\.partial-[0-9]' && fail "a run's folder was left: $(ls)"
    ;;
package)
    # The package as a host developer gets it: the example built with MinGW
    # against its header and import library, run beside its DLLs alone.
    cp -r "$TAMO_PACKAGE/bin" bin
    "$TAMO_MINGW_TRIPLE-gcc" -O2 -Wall -I"$TAMO_PACKAGE/include" "$TAMO_PACKAGE/examples/make_menu.c" \
        "$TAMO_PACKAGE/lib/libTamoMakeMenu.dll.a" -o bin/make_menu.exe
    ffmpeg_quiet -f lavfi -i color=c=gray:s=352x288 -frames:v 1 back.png
    make_clip a.avi red 3 -c:v mpeg4
    # Only the package's folder, not the build's, holds the DLLs.
    WINEPATH= wine_run "$(windows_path "$work/bin/make_menu.exe")" back.png a.avi menu.mpg ||
        fail "the example host failed"
    # One second at 25 frames per second: 25 + 1 frames.
    [ "$(frames_of menu.mpg)" = 26 ] || fail "menu frames $(frames_of menu.mpg)"
    [ "$(size_of menu.mpg)" = 720x576 ] || fail "menu size $(size_of menu.mpg)"
    # An output that names an input, in another spelling too: refused with
    # status 2, the input left as it was.
    cp a.avi same.avi
    for output in same.avi '.\SAME.AVI'; do
        status=0
        WINEPATH= wine_run "$(windows_path "$work/bin/make_menu.exe")" back.png same.avi "$output" >out.txt 2>&1 ||
            status=$?
        [ $status = 2 ] || fail "the output $output, an input: exit status $status"
    done
    cmp -s a.avi same.avi || fail "the example host overwrote its video"
    expect_host "result=1 code=0x00000000" add "$(windows_path "$work/a.avi")"
    # The tool starts from the package's folder alone too: every DLL it
    # needs, the text libraries' among them, is there.
    WINEPATH= wine_run "$(windows_path "$work/bin/tamomakemenu.exe")" --help >help.txt 2>&1 ||
        fail "the package's tool does not start from its own folder: $(tr -d '\r' <help.txt | tail -n 3)"
    ;;
pascal-package)
    # The Pascal unit and example as a host developer gets them: compiled with
    # Free Pascal for Windows against the package's unit, run beside the
    # package's DLLs alone.
    cp -r "$TAMO_PACKAGE/bin" bin
    mkdir units
    "$TAMO_FPC" -vw -Fu"$TAMO_PACKAGE/include" -FUunits -FEbin -omake_menu.exe \
        "$TAMO_PACKAGE/examples/make_menu.pas" >fpc.txt 2>&1 || fail "fpc: $(cat fpc.txt)"
    ffmpeg_quiet -f lavfi -i color=c=gray:s=352x288 -frames:v 1 back.png
    make_clip blue.avi blue 2 -c:v mpeg4
    pascal_host() { WINEPATH= wine_run "$(windows_path "$work/bin/make_menu.exe")" "$@"; }
    status=0
    pascal_host back.png blue.avi >out.txt 2>&1 || status=$?
    [ $status = 2 ] || fail "two arguments: exit status $status"
    status=0
    pascal_host back.png missing.avi missing.mpg >out.txt 2>&1 || status=$?
    [ $status = 1 ] || fail "a missing video: exit status $status"
    grep -q "video 'missing.avi' failed with code 0x00C2B002" out.txt || fail "$(cat out.txt)"
    [ ! -e missing.mpg ] || fail "a failed host left missing.mpg"
    # An output that names an input, in another spelling too: refused with
    # status 2, the input left as it was.
    cp blue.avi same.avi
    for output in same.avi '.\SAME.AVI' back.png; do
        status=0
        pascal_host back.png same.avi "$output" >out.txt 2>&1 || status=$?
        [ $status = 2 ] || fail "the output $output, an input: exit status $status"
    done
    cmp -s blue.avi same.avi || fail "the Pascal host overwrote its video"
    pascal_host back.png blue.avi menu.mpg >out.txt 2>&1 || fail "the Pascal host failed: $(cat out.txt)"
    tr -d '\r' <out.txt
    grep -q "interface 1.2" out.txt || fail "no interface version"
    grep -q "100% done" out.txt || fail "no progress"
    # One second at 25 frames per second: 25 + 1 frames.
    [ "$(frames_of menu.mpg)" = 26 ] || fail "menu frames $(frames_of menu.mpg)"
    [ "$(size_of menu.mpg)" = 720x576 ] || fail "menu size $(size_of menu.mpg)"
    # 360x288 at left 180, top 144, and the gray background around it.
    near "$(mean_colour menu.mpg 12 320:248:200:164)" "0 0 255" || fail "the video is not in the middle"
    for crop in 160:120:0:0 160:120:560:456 16:200:160:188; do
        near "$(mean_colour menu.mpg 12 $crop)" "128 128 128" || fail "background at $crop"
    done
    echo "the Pascal host made menu.mpg: $(frames_of menu.mpg) frames of $(size_of menu.mpg)"
    # Inputs read through their script, as background and as video. Free
    # Pascal's default floating-point settings, which nothing here changes,
    # leave invalid operations, division by zero and overflow unmasked, as
    # Delphi's do.
    for kind in rm pmp; do
        ffmpeg_quiet -f lavfi -i color=c=gray:s=176x144:r=25:d=2 -c:v rv10 -f rm "back.$kind"
        ffmpeg_quiet -f lavfi -i color=c=blue:s=176x144:r=25:d=2 -c:v rv10 -f rm "blue.$kind"
    done
    for pair in "back.rm blue.pmp" "back.pmp blue.rm"; do
        set -- $pair
        output=${1#back.}-${2#blue.}.mpg
        status=0
        pascal_host "$1" "$2" "$output" >out.txt 2>&1 || status=$?
        [ $status = 0 ] || fail "background $1, video $2: exit status $status: $(tr -d '\r' <out.txt)"
        [ "$(frames_of "$output")" = 26 ] || fail "$output: $(frames_of "$output") frames"
        near "$(mean_colour "$output" 12 320:248:200:164)" "0 0 255" || fail "the video $2 is not in the middle"
        near "$(mean_colour "$output" 12 160:120:0:0)" "128 128 128" || fail "the background $1"
        echo "the Pascal host read the background $1 and the video $2: $output"
    done
    [ -z "$(ls bin/*.avs 2>/dev/null)" ] || fail "scripts left beside the Pascal host: $(ls bin/*.avs)"
    # Names in Japanese, Greek and Cyrillic, none of which the prefix's ANSI
    # code page (1252) holds: the host passes them in UTF-16, from a folder so
    # named, as background, as video read through its script, and as output.
    names="名前 Όνομα Имя"
    mkdir "$names"
    cp -r bin "$names/"
    cp back.png "$names/фон 背景.png"
    cp blue.rm "$names/動画 βίντεο.rm"
    LC_ALL=C.UTF-8 WINEPATH= wine_run "$(windows_path "$work/$names/bin/make_menu.exe")" \
        "$(windows_path "$work/$names/фон 背景.png")" "$(windows_path "$work/$names/動画 βίντεο.rm")" \
        "$(windows_path "$work/$names/メニュー Меню.mpg")" >out.txt 2>&1 ||
        fail "names beyond the ANSI code page: $(tr -d '\r' <out.txt)"
    output="$names/メニュー Меню.mpg"
    [ "$(frames_of "$output")" = 26 ] || fail "$output: $(frames_of "$output") frames"
    near "$(mean_colour "$output" 12 320:248:200:164)" "0 0 255" || fail "the video of $output"
    near "$(mean_colour "$output" 12 160:120:0:0)" "128 128 128" || fail "the background of $output"
    [ -z "$(find "$work" -name '*.avs')" ] || fail "scripts left: $(find "$work" -name '*.avs')"
    echo "the Pascal host passed names beyond the ANSI code page: $output"
    # Ctrl+C while the menu renders (Wine makes SIGINT the console's Ctrl+C):
    # the main thread stops it, and the file is a valid, shorter menu. A large
    # master video makes the rendering last about a second.
    ffmpeg_quiet -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=1.1 -c:v ffv1 large.mkv
    WINEPATH= "$TAMO_WINE_RUN" "$(windows_path "$work/bin/make_menu.exe")" back.png large.mkv stopped.mpg \
        >stop.txt 2>&1 &
    host_process=$!
    for _ in $(seq 600); do grep -q '[1-9][0-9]*% done' stop.txt && break; sleep 0.05; done
    kill -INT $host_process
    status=0
    wait $host_process || status=$?
    tr -d '\r' <stop.txt | grep 'make_menu:'
    [ $status = 3 ] || fail "stopped: exit status $status"
    grep -q "stopped; stopped.mpg holds a shorter menu" stop.txt || fail "no stop message"
    frames=$(frames_of stopped.mpg)
    [ "$frames" -gt 0 ] && [ "$frames" -lt 26 ] || fail "stopped.mpg has $frames frames"
    echo "stopped by Ctrl+C: stopped.mpg decodes to $frames of 26 frames"
    ;;
msvc-package)
    # A host built as Visual C++ builds one, for the MSVC target, with
    # clang in cl's mode and lld-link, against the package's header and
    # TamoMakeMenu.lib; 32-bit with /SAFESEH, as Visual C++ links by
    # default. No C run time comes with these tools: kernel32's import
    # library is made here for the three functions the host names.
    lib=$TAMO_PACKAGE/lib/TamoMakeMenu.lib
    members=$(llvm-readobj "$lib" | grep -c 'Format: COFF-import-file' || true)
    [ "$members" = 22 ] || fail "TamoMakeMenu.lib holds $members short import members, not 22"
    if [ "$TAMO_ARCH" = i686 ]; then
        target=i686-pc-windows-msvc machine=i386 flags="/safeseh /largeaddressaware"
        kernel32=("GetStdHandle@4" "WriteFile@20" "ExitProcess@4")
    else
        target=x86_64-pc-windows-msvc machine=i386:x86-64 flags=
        kernel32=(GetStdHandle WriteFile ExitProcess)
    fi
    printf 'LIBRARY kernel32.dll\nEXPORTS\n' >kernel32.def
    printf '    %s\n' "${kernel32[@]}" >>kernel32.def
    llvm-dlltool -m $machine -k -d kernel32.def -l kernel32.lib
    clang --driver-mode=cl --target=$target /nologo /c /O2 /GS- /W3 /WX /clang:-ffreestanding \
        -I "$TAMO_PACKAGE/include" /Fomsvc_host.obj -- "$(dirname "$0")/msvc_host.c" >cl.txt 2>&1 ||
        fail "clang-cl: $(cat cl.txt)"
    cp -r "$TAMO_PACKAGE/bin" bin
    lld-link /nologo /subsystem:console /entry:HostMain /nodefaultlib $flags msvc_host.obj kernel32.lib "$lib" \
        /out:bin/msvc_host.exe >link.txt 2>&1 || fail "lld-link: $(cat link.txt)"
    ffmpeg_quiet -f lavfi -i color=c=gray:s=352x288 -frames:v 1 back.png
    make_clip clip.avi blue 2 -c:v mpeg4
    got=$(WINEPATH= wine_run "$(windows_path "$work/bin/msvc_host.exe")" | tr -d '\r' | tail -n 1) ||
        fail "the MSVC-target host: $got"
    [ "$got" = "result=1 code=0x00000000" ] || fail "the MSVC-target host: $got"
    [ "$(frames_of menu.mpg)" = 26 ] || fail "menu frames $(frames_of menu.mpg)"
    [ "$(size_of menu.mpg)" = 720x576 ] || fail "menu size $(size_of menu.mpg)"
    near "$(mean_colour menu.mpg 12 320:248:200:164)" "0 0 255" || fail "the video is not in the middle"
    echo "the MSVC-target host ($target${flags:+, $flags}) linked against TamoMakeMenu.lib made menu.mpg"
    ;;
package-words)
    # The package's tool, from its own folder with its own fonts, draws a
    # title and a label in English, Arabic and Japanese (DejaVu Sans having
    # no Japanese, from the system's fallback); tesseract reads back exactly
    # the title, then the label, each in the order typed, from a decoded
    # frame, as it does the Linux tool's.
    cp -r "$TAMO_PACKAGE/bin" bin
    ffmpeg_quiet -f lavfi -i color=c=white:s=720x576 -frames:v 1 white.png
    # A white clip on the white background: only the words show.
    make_clip white.mp4 white 1 -c:v mpeg4
    read_back() {
        local language=$1 title=$2 label=$3 read
        WINEPATH= wine_run "$(windows_path "$work/bin/tamomakemenu.exe")" -q -b white.png -o "$language.mpg" -t 1 \
            --grid 1x1 --title "$title" --label "$label" --text-color black --outline none --text-size 48 \
            white.mp4 >err.txt 2>&1 || fail "$language: the tool failed: $(tr -d '\r' <err.txt | tail -n 3)"
        ffmpeg_quiet -i "$language.mpg" -frames:v 1 "$language.png"
        read=$(tesseract "$language.png" - -l "$language" --psm 3 2>/dev/null | tr -d ' \t\n\r\f')
        [ "$read" = "${title// /}${label// /}" ] || fail "$language: read '$read' for '$title' and '$label'"
    }
    read_back eng "Summer Holiday" "Beach Day"
    # As UTF-8 bytes, whatever the locale the test runs in.
    read_back ara $'\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8\x20\xd8\xac\xd8\xaf\xd9\x8a\xd8\xaf' $'\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85'
    read_back jpn $'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e' $'\xe5\xa4\x8f\xe4\xbc\x91\xe3\x81\xbf'
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
