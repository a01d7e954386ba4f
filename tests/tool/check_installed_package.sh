#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the example host against it
# with pkg-config (examples/Makefile) and with find_package (examples/
# CMakeLists.txt), renders a one-second menu with each and decodes it back.
# A third argument names the sanitizers the library was built with; the
# example is then built with them too, as their runtime must come first.
set -euo pipefail
build=$1
source=$2
flags="-Wall -Wextra -Werror"
[ -z "${3:-}" ] || flags="$flags -fsanitize=$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tamomakemenu include/TamoMakeMenu.h; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
pc_dir=$(dirname "$(find "$prefix" -name TamoMakeMenu.pc)")
# Interface 1.2 in the package files; the library keeps the SONAME of 1.0.
[ "$(PKG_CONFIG_PATH="$pc_dir" pkg-config --modversion TamoMakeMenu)" = 1.2.0 ] || { echo "pkg-config version"; exit 1; }
# The lower-case name, as pkg-config users type it, answers the same.
[ "$(PKG_CONFIG_PATH="$pc_dir" pkg-config --libs tamomakemenu)" = "$(PKG_CONFIG_PATH="$pc_dir" pkg-config --libs TamoMakeMenu)" ] ||
    { echo "pkg-config tamomakemenu"; exit 1; }
grep -q 'PACKAGE_VERSION "1.2.0"' "$(find "$prefix" -name TamoMakeMenuConfigVersion.cmake)" ||
    { echo "CMake package version"; exit 1; }
library=$(find "$prefix" -name 'libTamoMakeMenu.so.*.*.*')
[ "$(objdump -p "$library" | awk '/SONAME/ {print $2}')" = libTamoMakeMenu.so.1 ] || { echo "SONAME"; exit 1; }
"$prefix/bin/tamomakemenu" --version | grep -q '^tamomakemenu '

ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120 -frames:v 1 "$work/back.png"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=2 -c:v mpeg4 "$work/clip.mp4"

# Frames and size of the first video stream, as "frames,width,height".
decode() {
    ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=nb_read_frames,width,height -of csv=p=0 "$1" |
        awk -F, '{ print $3 "," $1 "," $2 }'
}

expect_menu() {
    local host=$1 menu=$2
    "$host" "$work/back.png" "$work/clip.mp4" "$menu" >/dev/null
    local got
    got=$(decode "$menu")
    # One second at 25 frames per second is 25 + 1 frames.
    [ "$got" = "26,720,576" ] || { echo "$host made $menu with frames,width,height $got"; exit 1; }
    echo "$host: $menu decodes to 26 frames of 720x576"
}

cp -r "$source/examples" "$work/with-pkg-config"
PKG_CONFIG_PATH="$pc_dir" make -s -C "$work/with-pkg-config" CFLAGS="-O2 $flags"
expect_menu "$work/with-pkg-config/make_menu" "$work/pkg-config.mpg"

# Wrong arguments, and an output that names one of the inputs (by another
# spelling too): refused with status 2 before anything is written.
expect_refused() {
    local status=0
    "$work/with-pkg-config/make_menu" "$@" >/dev/null 2>&1 || status=$?
    [ $status = 2 ] || { echo "make_menu $*: exit status $status, expected 2"; exit 1; }
}
expect_refused "$work/back.png" "$work/clip.mp4"
cp "$work/clip.mp4" "$work/kept.mp4"
cp "$work/back.png" "$work/kept.png"
expect_refused "$work/back.png" "$work/clip.mp4" "$work/clip.mp4"
expect_refused "$work/back.png" "$work/clip.mp4" "$work/with-pkg-config/../clip.mp4"
expect_refused "$work/back.png" "$work/clip.mp4" "$work/back.png"
cmp -s "$work/clip.mp4" "$work/kept.mp4" || { echo "make_menu overwrote its video"; exit 1; }
cmp -s "$work/back.png" "$work/kept.png" || { echo "make_menu overwrote its background"; exit 1; }

cmake -S "$source/examples" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" >/dev/null
cmake --build "$work/with-cmake" >/dev/null
expect_menu "$work/with-cmake/make_menu" "$work/cmake.mpg"
