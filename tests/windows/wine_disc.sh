#!/usr/bin/env bash
# The Windows tool's --disc under Wine, with the package's dvdauthor.exe and
# spumux.exe beside it: two clips (one without sound) to a disc in a folder
# whose name is beyond ASCII and beyond the prefix's code page, judged by the
# Linux libdvdnav (tests/tool/dvd_navigate.c, built here): the disc starts
# in its menu, each button plays its title, and the title's end brings the
# menu back with that button highlighted. Then the disc replaced whole by a
# run that finds spumux.exe on PATH alone, and a package without spumux.exe
# that fails before any work, leaving everything as it was. A stand-in for
# dvdauthor.exe (stand_in_program.c) shows the folder and names it is
# started with; its failure is reported with its status and error line, and
# a Ctrl-C while it runs ends it with the tool: the disc stays as it was.
# Last, a disc in a folder whose full name is past MAX_PATH.
#
#   wine_disc.sh
#
# TAMO_WINE_RUN, TAMO_PACKAGE (dist/windows-ARCH), TAMO_TOOL and TAMO_DLL
# (this build's, put in the package's place), TAMO_STAND_IN_PROGRAM.
# Fixtures are made with the Linux ffmpeg.
source "$(dirname "$0")/dvd_test_folder.sh" tamo-wine-disc
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# The tool of a package folder; only that folder and PATH_EXTRA (Windows
# names) hold programs it may find.
tool_of() {
    local package=$1
    shift
    WINEPATH=${PATH_EXTRA:-} "$TAMO_WINE_RUN" "$(windows_path "$work/$package/tamomakemenu.exe")" "$@"
}
frames_of() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$1"; }
# What lies in this test's folder, with each file's size.
# Folders by name alone: a folder's own size follows its entries on some
# file systems (tmpfs), and the test's own notes come and go in this one.
listing() {
    find . \( -path ./package -o -path ./no-spumux -o -path ./no-programs -o -path ./programs \
        -o -path "./stand in" \) -prune -o -type d -printf '%P/\n' -o -printf '%P %s\n' |
        grep -v -E '^(out|err|navigate|notes)\.txt ' | sort
}

# The package with this build's tool and library; a copy without spumux.exe,
# spumux.exe alone in a folder of its own, and a copy (whose name has a
# space, as "Program Files" has) with the stand-in for dvdauthor.exe.
cp -r "$TAMO_PACKAGE/bin" package
cp "$TAMO_TOOL" "$TAMO_DLL" package/
cp -r package no-spumux
rm no-spumux/spumux.exe
mkdir programs
cp package/spumux.exe programs/
cp -r package "stand in"
cp "$TAMO_STAND_IN_PROGRAM" "stand in/dvdauthor.exe"

ffmpeg_quiet -f lavfi -i color=c=navy:s=720x576 -frames:v 1 back.png
ffmpeg_quiet -f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:d=2 -c:v mpeg4 -c:a aac sound.mp4
ffmpeg_quiet -f lavfi -i testsrc2=s=640x360:r=25:d=1.6 -c:v mpeg4 -an silent.mp4

disc='Dísc ü 日本'
tool_of package -q -b back.png --disc "$disc" --iso "$disc.iso" -t 1 --grid 2x1 sound.mp4 silent.mp4 >out.txt \
    2>err.txt || fail "--disc: $(tr -d '\r' <err.txt)"
# No warning of the tool's, nor of the programs', which it passes on.
[ -z "$(tr -d '\r' <err.txt)" ] || fail "--disc warned: $(cat err.txt)"
[ -z "$(find . -maxdepth 1 -name '*.partial*')" ] || fail "left: $(find . -maxdepth 1 -name '*.partial*')"
[ -f "$disc/dvdauthor.xml" ] || fail "no dvdauthor.xml in the disc's folder: $(ls -R "$disc")"

# The player's view, of the folder and of the image (genisoimage.exe's,
# through its UDF): first play is the menu, each button its title, and back.
for image in "$disc" "$disc.iso"; do
    for button in 1 2; do
        ./dvd_navigate "$image" "$button" back >navigate.txt 2>/dev/null || fail "$image: $button: $(cat navigate.txt)"
        grep -qx "title $button" navigate.txt && grep -qx "returned $button" navigate.txt ||
            fail "$image: button $button: $(cat navigate.txt)"
    done
done
seconds=(2 1.6)
for button in 1 2; do
    ./dvd_navigate "$disc" "$button" back >navigate.txt 2>/dev/null || fail "button $button: $(cat navigate.txt)"
    grep -q '^menu-video ' navigate.txt || fail "button $button: no menu: $(cat navigate.txt)"
    [ "$(grep -n -m1 '^menu-video ' navigate.txt | cut -d: -f1)" -lt "$(grep -n -m1 '^title ' navigate.txt | cut -d: -f1)" ] ||
        fail "button $button: the first play is not the menu: $(cat navigate.txt)"
    grep -qx "title $button" navigate.txt || fail "button $button: $(grep '^title' navigate.txt)"
    grep -qx "returned $button" navigate.txt || fail "button $button: back to $(grep '^returned' navigate.txt)"
    vob="$disc/VIDEO_TS/VTS_0${button}_1.VOB"
    frames=$(frames_of "$vob")
    expected=$(awk "BEGIN { print ${seconds[button - 1]} * 25 }")
    awk "BEGIN { exit !($frames - $expected <= 1 && $expected - $frames <= 1) }" ||
        fail "title $button: $frames frames, not $expected"
    [ "$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate -of csv=p=0 "$vob")" = \
        "ac3,48000" ] || fail "title $button: its sound is not AC-3 at 48 kHz"
done

# The command its XML gives authors the disc again, in cmd in a copy of its
# folder, with the package's programs on PATH, and warns of nothing.
cp -r "$disc" again
again=$(sed -n 3p again/dvdauthor.xml | sed 's/^ *//; s/ *-->$//')
(cd again && WINEPATH=$(windows_path "$work/package") "$TAMO_WINE_RUN" cmd /c "$again" >../again.txt 2>&1) ||
    fail "$again: $(cat again.txt)"
grep -q '^INFO: dvdauthor creating table of contents' again.txt || fail "$again: no dvdauthor: $(cat again.txt)"
! grep -q -E '^(WARN|ERR)' again.txt || fail "$again: $(grep -E '^(WARN|ERR)' again.txt)"
cmp "$disc/VIDEO_TS/VIDEO_TS.IFO" again/VIDEO_TS/VIDEO_TS.IFO || fail "$again authored another disc"
rm -r again again.txt

# The disc replaced whole, by a run that finds spumux.exe on PATH: nothing
# of the old one stays.
touch "$disc/authoring/old-note.txt"
PATH_EXTRA=$(windows_path "$work/programs") tool_of no-spumux -q -b back.png --disc "$disc" -t 1 --grid 1x1 \
    silent.mp4 >out.txt 2>err.txt || fail "--disc with spumux.exe on PATH: $(tr -d '\r' <err.txt)"
[ ! -e "$disc/authoring/old-note.txt" ] || fail "the old disc's files stayed"
[ ! -e "$disc/VIDEO_TS/VTS_02_1.VOB" ] || fail "the old disc's second title stayed"
./dvd_navigate "$disc" 1 back >navigate.txt 2>/dev/null || fail "the new disc: $(cat navigate.txt)"
[ -z "$(find . -maxdepth 1 -name '*.partial*')" ] || fail "left: $(find . -maxdepth 1 -name '*.partial*')"

# A package without spumux.exe, or without both programs: refused before
# any work, the disc there and everything else as it was; with --iso,
# genisoimage.exe is named too.
cp -r no-spumux no-programs
rm no-programs/dvdauthor.exe no-programs/genisoimage.exe
reinstall='neither beside tamomakemenu.exe nor on PATH: reinstall the tamomakemenu package, whose bin folder holds'
before=$(listing)
while IFS='|' read -r package target iso message; do
    status=0
    tool_of "$package" -b back.png --disc "$target" ${iso:+--iso "$iso"} -t 1 --grid 2x1 sound.mp4 silent.mp4 >out.txt 2>err.txt ||
        status=$?
    [ $status = 1 ] || fail "$package, '$target': exit status $status: $(cat err.txt)"
    [ "$(tr -d '\r' <err.txt)" = "tamomakemenu: --disc needs $message" ] || fail "$package, '$target': $(cat err.txt)"
    [ "$(listing)" = "$before" ] || fail "$package, '$target': $(diff <(echo "$before") <(listing))"
done <<EOF_CASES
no-spumux|$disc||spumux.exe, which is $reinstall it
no-spumux|New disc||spumux.exe, which is $reinstall it
no-programs|New disc|New disc.iso|spumux.exe, dvdauthor.exe and genisoimage.exe, which are $reinstall them
EOF_CASES

# The stand-in failing: its status and its error line, and nothing changed.
# It was started in a folder whose name the narrow calls hold, with names
# relative to it.
TAMO_STAND_IN=fail TAMO_STAND_IN_NOTES=$(windows_path "$work/notes.txt") \
    tool_of "stand in" -q -b back.png --disc "$disc" -t 1 --grid 2x1 sound.mp4 silent.mp4 >out.txt 2>err.txt &&
    fail "a failing dvdauthor.exe went unnoticed"
[ "$(tr -d '\r' <err.txt)" = "tamomakemenu: dvdauthor failed while authoring the disc (exit status 3): ERR:  the \
stand-in's own error; nothing was written" ] || fail "a failing dvdauthor.exe: $(cat err.txt)"
[ "$(listing)" = "$before" ] || fail "a failing dvdauthor.exe: $(diff <(echo "$before") <(listing))"
tr -d '\r' <notes.txt >started.txt
grep -q '^folder [ -~]*$' started.txt && ! grep -q '?' started.txt || fail "dvdauthor.exe's folder: $(cat started.txt)"
[ "$(grep '^argument' started.txt)" = $'argument -x\nargument dvdauthor.xml' ] ||
    fail "dvdauthor.exe's arguments: $(cat started.txt)"
rm started.txt

# Ctrl-C while it runs (Wine gives the console handlers SIGINT): the program
# ends with the tool, and nothing changed. Then the tool killed while it
# runs: the program goes with it (a killed run leaves its folder, by design).
stand_in_run() {
    rm -f notes.txt
    WINEPATH= TAMO_STAND_IN=wait TAMO_STAND_IN_NOTES=$(windows_path "$work/notes.txt") "$TAMO_WINE_RUN" \
        "$(windows_path "$work/stand in/tamomakemenu.exe")" -q -b back.png --disc "$disc" -t 1 --grid 2x1 sound.mp4 \
        silent.mp4 >out.txt 2>err.txt &
    tool=$!
    for _ in $(seq 600); do [ -s notes.txt ] && break; sleep 0.1; done
    [ -s notes.txt ] || fail "dvdauthor.exe did not start: $(cat err.txt)"
}
# Waits (a minute at most) until no stand-in runs; fails, ending it, if one
# still does.
expect_no_stand_in() {
    local left
    for _ in $(seq 600); do
        left=$(pgrep -f "$(basename "$work").stand in.dvdauthor.exe" || true)
        [ -z "$left" ] && return
        sleep 0.1
    done
    kill $left
    fail "dvdauthor.exe runs on after the tool $1"
}
# Waits (a minute at most) for the tool to end; its exit status in status.
wait_for_tool() {
    for _ in $(seq 600); do kill -0 $tool 2>/dev/null || break; sleep 0.1; done
    kill -0 $tool 2>/dev/null && { kill -KILL $tool; fail "the tool did not stop: $(cat err.txt)"; }
    status=0
    wait $tool || status=$?
}

stand_in_run
kill -INT $tool
wait_for_tool
[ $status = 130 ] || fail "Ctrl-C while authoring: exit status $status: $(cat err.txt)"
tr -d '\r' <err.txt | grep -qx 'tamomakemenu: stopped while [a-z ]*; nothing was written' ||
    fail "Ctrl-C while authoring: $(cat err.txt)"
expect_no_stand_in "stopped"
[ "$(listing)" = "$before" ] || fail "Ctrl-C while authoring: $(diff <(echo "$before") <(listing))"

stand_in_run
kill -KILL $tool
wait_for_tool
expect_no_stand_in "was killed"

# A disc whose folder's full name is past MAX_PATH (the programs' narrow
# calls are given its short name): made, replaced (the old tree removed
# below that length), and a failed run's tree removed, leaving the disc.
deep=$(printf 'a-folder-whose-name-is-long-enough-%02d/' 1 2 3 4 5 6 7)disc
mkdir -p "$(dirname "$deep")"
for round in made replaced; do
    tool_of package -q -b back.png --disc "$deep" -t 1 --grid 2x1 sound.mp4 silent.mp4 >out.txt 2>err.txt ||
        fail "--disc past MAX_PATH, $round: $(tr -d '\r' <err.txt)"
    [ -z "$(tr -d '\r' <err.txt)" ] || fail "--disc past MAX_PATH, $round, warned: $(cat err.txt)"
    ./dvd_navigate "$deep" 2 back >navigate.txt 2>/dev/null && grep -qx "returned 2" navigate.txt ||
        fail "--disc past MAX_PATH, $round: $(cat navigate.txt)"
done
before=$(find "$(dirname "$deep")" -type d -printf '%P/\n' -o -printf '%P %s\n' | sort)
TAMO_STAND_IN=fail TAMO_STAND_IN_NOTES=$(windows_path "$work/notes.txt") \
    tool_of "stand in" -q -b back.png --disc "$deep" -t 1 --grid 2x1 sound.mp4 silent.mp4 >out.txt 2>err.txt &&
    fail "a failing dvdauthor.exe past MAX_PATH went unnoticed"
[ "$(find "$(dirname "$deep")" -type d -printf '%P/\n' -o -printf '%P %s\n' | sort)" = "$before" ] ||
    fail "a failing dvdauthor.exe past MAX_PATH: $(diff <(echo "$before") <(find "$(dirname "$deep")" -type d -printf '%P/\n' -o -printf '%P %s\n' | sort))"
echo "wine_disc: passed"
