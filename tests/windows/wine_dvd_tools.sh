#!/usr/bin/env bash
# The package's dvdauthor.exe, spumux.exe and genisoimage.exe under Wine
# author a disc and its image that a player reads: a menu of two buttons made
# with spumux, two titles, and libdvdnav (tests/tool/dvd_navigate.c, built
# here for Linux) following each button to its title, in the folder and in
# the image (through its UDF), whose ISO 9660 side isoinfo reads. Where the
# Linux dvdauthor is of the same Debian version, its programs make the same
# bytes from the same inputs.
#
#   wine_dvd_tools.sh
#
# TAMO_WINE_RUN, TAMO_PACKAGE (dist/windows-ARCH). Fixtures are made with the
# Linux ffmpeg.
source "$(dirname "$0")/dvd_test_folder.sh" tamo-wine-dvd
# Only the package's folder holds what the programs need.
package_program() {
    local program=$1
    shift
    WINEPATH= "$TAMO_WINE_RUN" "$TAMO_PACKAGE/bin/$program.exe" "$@"
}
# A program's messages, which must hold no warning and no error.
quiet_log() { ! grep -q -E '^(WARN|ERR):' "$1" || fail "$2 warned: $(grep -E '^(WARN|ERR):' "$1" | head -n 3)"; }

# A PAL menu of two seconds with sound, two titles, and the buttons' picture:
# two opaque boxes on a transparent ground.
ffmpeg_quiet -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine -t 2 -target pal-dvd -aspect 4:3 menu.mpg
for title in 1 2; do
    ffmpeg_quiet -f lavfi -i "color=c=blue:size=720x576:rate=25" -f lavfi -i "sine=frequency=${title}000" -t 2 \
        -target pal-dvd -aspect 4:3 "title$title.mpg"
done
ffmpeg_quiet -f lavfi -i "color=c=0x00000000:s=720x576,format=rgba[ground];
    color=c=red:s=200x80,format=rgba,split[top][bottom];
    [ground][top]overlay=100:100[one];[one][bottom]overlay=100:300" -frames:v 1 buttons.png
cat >spumux.xml <<'EOF'
<subpictures><stream>
  <spu force="yes" start="00:00:00.00" highlight="buttons.png" select="buttons.png" autooutline="infer"
       autoorder="rows"/>
</stream></subpictures>
EOF
cat >dvd.xml <<'EOF'
<dvdauthor>
  <vmgm/>
  <titleset>
    <menus><pgc>
      <button>jump title 1;</button>
      <button>jump title 2;</button>
      <vob file="menu-buttons.mpg"/>
      <post>jump cell 1;</post>
    </pgc></menus>
    <titles>
      <pgc><vob file="title1.mpg"/><post>call menu;</post></pgc>
      <pgc><vob file="title2.mpg"/><post>call menu;</post></pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF

package_program spumux spumux.xml <menu.mpg >menu-buttons.mpg 2>spumux.log ||
    fail "spumux.exe: $(tail -n 3 spumux.log)"
quiet_log spumux.log spumux.exe
VIDEO_FORMAT=PAL package_program dvdauthor -o disc -x dvd.xml >dvdauthor.log 2>&1 ||
    fail "dvdauthor.exe: $(tail -n 3 dvdauthor.log)"
quiet_log dvdauthor.log dvdauthor.exe

package_program genisoimage -dvd-video -V TAMO_DISC -o disc.iso disc >genisoimage.log 2>&1 ||
    fail "genisoimage.exe: $(tail -n 3 genisoimage.log)"
! grep -q -i -E 'warning|error' genisoimage.log || fail "genisoimage.exe warned: $(cat genisoimage.log)"

# The player's view, of the folder and of the image: the menu's two buttons
# where the picture has them, and each leads to its own title.
for disc in disc disc.iso; do
    for button in 1 2; do
        ./dvd_navigate "$disc" "$button" >navigate.txt 2>/dev/null || fail "$disc: button $button reached no title"
        grep -qx "button 1 100 300 100 180" navigate.txt || fail "$disc: button 1: $(grep '^button' navigate.txt)"
        grep -qx "button 2 100 300 300 380" navigate.txt || fail "$disc: button 2: $(grep '^button' navigate.txt)"
        [ "$(grep '^title' navigate.txt)" = "title $button" ] ||
            fail "$disc: button $button: $(grep '^title' navigate.txt)"
    done
done
# The image's ISO 9660 side: its label, and the folder's files at their sizes.
isoinfo -d -i disc.iso | grep -qx 'Volume id: TAMO_DISC' || fail "the image's label: $(isoinfo -d -i disc.iso)"
for file in disc/VIDEO_TS/*; do
    isoinfo -i disc.iso -x "/VIDEO_TS/$(basename "$file");1" | cmp -s - "$file" ||
        fail "the image's $(basename "$file") is not the folder's"
done

# The same programs of the same source on Linux: the same bytes.
linux_version=$(dpkg-query -W -f='dvdauthor=${source:Version}' dvdauthor)
if grep -qx "$linux_version" "$TAMO_PACKAGE/licenses/dvd-tools-versions.txt"; then
    mkdir linux
    spumux spumux.xml <menu.mpg >linux/menu-buttons.mpg 2>/dev/null || fail "the Linux spumux failed"
    cmp menu-buttons.mpg linux/menu-buttons.mpg || fail "spumux.exe and the Linux spumux differ"
    (cd linux && cp ../title1.mpg ../title2.mpg . && VIDEO_FORMAT=PAL dvdauthor -o disc -x ../dvd.xml >/dev/null 2>&1) ||
        fail "the Linux dvdauthor failed"
    diff -r disc linux/disc || fail "dvdauthor.exe and the Linux dvdauthor differ"
    # Text subtitles, drawn with the font's own file.
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf .
    printf '1\n00:00:00,100 --> 00:00:01,500\nTitle one\n' >words.srt
    cat >words.xml <<'EOF'
<subpictures><stream>
  <textsub filename="words.srt" font="DejaVuSans.ttf" fontsize="28.0" horizontal-alignment="center"
           vertical-alignment="bottom" movie-fps="25" movie-width="720" movie-height="576"/>
</stream></subpictures>
EOF
    VIDEO_FORMAT=PAL package_program spumux words.xml <menu.mpg >words.mpg 2>words.log ||
        fail "spumux.exe with text: $(tail -n 3 words.log)"
    quiet_log words.log "spumux.exe with text"
    VIDEO_FORMAT=PAL spumux words.xml <menu.mpg >linux/words.mpg 2>/dev/null || fail "the Linux spumux with text failed"
    cmp words.mpg linux/words.mpg || fail "spumux.exe and the Linux spumux draw the text differently"
else
    echo "wine_dvd_tools: the Linux $linux_version is not the package's; its bytes are not compared"
fi
echo "wine_dvd_tools: passed"
