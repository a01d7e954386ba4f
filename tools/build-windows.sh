#!/usr/bin/env bash
# Builds the Windows package for i686 and x86_64: FFmpeg, the text
# libraries and the DVD authoring programs cross-built from Debian's sources
# (cached), TamoMakeMenu.dll,
# tamomakemenu.exe and the Windows tests, then dist/windows-ARCH/ and
# dist/windows-ARCH.zip.
#
#   bash tools/build-windows.sh [ARCH]...     (default: i686 x86_64)
#
# The build folders are build-windows-ARCH; the tests run with
# `ctest --test-dir build-windows-ARCH` (tools/build-and-test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
jobs=$(nproc)
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(i686 x86_64)

bash tools/install-deps.sh
# Free Pascal for Windows, to build the Pascal example host in the tests.
fpc=$(bash tools/build-fpc-windows.sh | tail -n 1)

# One folder a host developer unpacks: the DLLs and the tool with the font
# its words are drawn in by default, dvdauthor and spumux beside them, the
# import libraries with the module definition, the C header with the Pascal
# unit and the C# class, the example host in each language, and the licences
# with FFmpeg's configure line and the sources' versions.
package() {
    local arch=$1 build=$2 ffmpeg=$3 text=$4 dvd_tools=$5
    local dist=$top/dist/windows-$arch
    rm -rf "$dist" "$dist.zip"
    mkdir -p "$dist"/{bin,bin/fonts,lib,include,examples,licenses}
    cp "$build/api/TamoMakeMenu.dll" "$build/cli/tamomakemenu.exe" "$ffmpeg"/bin/*.dll "$text"/bin/*.dll \
        "$dvd_tools"/bin/*.exe "$dist/bin/"
    # Debian's DejaVu Sans, so that the words look the same on every machine.
    cp "${dejavu[@]}" "$dist/bin/fonts/"
    cp /usr/share/doc/fonts-dejavu-core/copyright "$dist/bin/fonts/DejaVu-LICENSE.txt"
    cp /usr/share/doc/fonts-dejavu-core/copyright "$dist/licenses/dejavu-fonts-debian-copyright"
    cp "$text"/licenses/* "$dist/licenses/"
    # The import libraries: MinGW's, and Visual C++'s in its own form.
    cp "$build/api/libTamoMakeMenu.dll.a" "$build/api/TamoMakeMenu.lib" "$dist/lib/"
    cp api/TamoMakeMenu.def "$dist/lib/"
    cp api/TamoMakeMenu.h api/TamoMakeMenu.pas api/TamoMakeMenu.cs "$dist/include/"
    cp examples/make_menu.c examples/make_menu.pas examples/make_menu.cs "$dist/examples/"
    cp cmake/windows-package/examples-README.txt "$dist/examples/README.txt"
    cp cmake/windows-package/README.txt "$dist/"
    cp "$ffmpeg"/licenses/* "$ffmpeg/configure-line.txt" "$dist/licenses/"
    echo "FFmpeg $(cat "$ffmpeg/version.txt") for Windows $arch" >"$dist/licenses/ffmpeg-version.txt"
    cp "$text/versions.txt" "$dist/licenses/text-libraries-versions.txt"
    cp "$dvd_tools"/licenses/* "$dist/licenses/"
    cp "$dvd_tools/versions.txt" "$dist/licenses/dvd-tools-versions.txt"
    "${arch}-w64-mingw32-strip" --strip-unneeded "$dist"/bin/TamoMakeMenu.dll "$dist"/bin/tamomakemenu.exe
    (cd "$top/dist" && zip -qr "windows-$arch.zip" "windows-$arch")
    echo "build-windows: $arch: $dist and $dist.zip"
}

dejavu=(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# dvdauthor, spumux and genisoimage are programs the tool starts, each in a
# process of its own and needing Windows' own DLLs alone, never loaded into
# a host: one 32-bit build serves both packages (64-bit Windows runs 32-bit
# programs), and the cold build costs half the time.
dvd_tools=$(bash tools/build-dvd-tools-windows.sh i686 | tail -n 1)
for arch in "${architectures[@]}"; do
    ffmpeg=$(bash tools/build-ffmpeg-windows.sh "$arch" | tail -n 1)
    text=$(bash tools/build-text-windows.sh "$arch" | tail -n 1)
    build=$top/build-windows-$arch
    # CMake keeps pkg-config's answers, paths and all: a build folder
    # configured with other prefixes (a new FFmpeg or text libraries' build),
    # or whose configuring failed, starts afresh.
    prefixes=$(printf '%s\n' "$ffmpeg" "$text")
    fresh=()
    if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.tamo-prefixes" 2>/dev/null)" != "$prefixes" ]; then
        fresh=(--fresh)
    fi
    rm -f "$build/.tamo-prefixes"
    # The toolchain file gives pkg-config (PKG_CONFIG_LIBDIR) the pkgconfig
    # folders of both prefixes and nothing of the Linux system.
    cmake "${fresh[@]}" -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-$arch.cmake" \
        -DTAMO_FFMPEG_PREFIX="$ffmpeg" -DTAMO_TEXT_PREFIX="$text" -DCMAKE_BUILD_TYPE=Release -DTAMO_BUILD_TESTS=ON \
        -DTAMO_WINDOWS_PACKAGE="$top/dist/windows-$arch" -DTAMO_FPC_WINDOWS="$fpc" \
        -DTAMO_DVD_TOOLS_PREFIX="$dvd_tools" >/dev/null
    echo "$prefixes" >"$build/.tamo-prefixes"
    cmake --build "$build" -j"$jobs"
    package "$arch" "$build" "$ffmpeg" "$text" "$dvd_tools"
done
