#!/usr/bin/env bash
# Builds the Windows package for i686 and x86_64: FFmpeg cross-built from
# Debian's sources (cached), TamoMakeMenu.dll, tamomakemenu.exe and the
# Windows tests, then dist/windows-ARCH/ and dist/windows-ARCH.zip.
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

# One folder a host developer unpacks: the DLLs and the tool, the import
# libraries with the module definition, the C header with the Pascal unit and
# the C# class, the example host in each language, and
# FFmpeg's licences with its configure line.
package() {
    local arch=$1 build=$2 ffmpeg=$3
    local dist=$top/dist/windows-$arch
    rm -rf "$dist" "$dist.zip"
    mkdir -p "$dist"/{bin,lib,include,examples,licenses}
    cp "$build/api/TamoMakeMenu.dll" "$build/cli/tamomakemenu.exe" "$ffmpeg"/bin/*.dll "$dist/bin/"
    # The import libraries: MinGW's, and Visual C++'s in its own form.
    cp "$build/api/libTamoMakeMenu.dll.a" "$build/api/TamoMakeMenu.lib" "$dist/lib/"
    cp api/TamoMakeMenu.def "$dist/lib/"
    cp api/TamoMakeMenu.h api/TamoMakeMenu.pas api/TamoMakeMenu.cs "$dist/include/"
    cp examples/make_menu.c examples/make_menu.pas examples/make_menu.cs "$dist/examples/"
    cp cmake/windows-package/examples-README.txt "$dist/examples/README.txt"
    cp cmake/windows-package/README.txt "$dist/"
    cp "$ffmpeg"/licenses/* "$ffmpeg/configure-line.txt" "$dist/licenses/"
    echo "FFmpeg $(cat "$ffmpeg/version.txt") for Windows $arch" >"$dist/licenses/ffmpeg-version.txt"
    "${arch}-w64-mingw32-strip" --strip-unneeded "$dist"/bin/TamoMakeMenu.dll "$dist"/bin/tamomakemenu.exe
    (cd "$top/dist" && zip -qr "windows-$arch.zip" "windows-$arch")
    echo "build-windows: $arch: $dist and $dist.zip"
}

for arch in "${architectures[@]}"; do
    ffmpeg=$(bash tools/build-ffmpeg-windows.sh "$arch" | tail -n 1)
    build=$top/build-windows-$arch
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-$arch.cmake" \
        -DTAMO_FFMPEG_PREFIX="$ffmpeg" -DCMAKE_BUILD_TYPE=Release -DTAMO_BUILD_TESTS=ON \
        -DTAMO_WINDOWS_PACKAGE="$top/dist/windows-$arch" -DTAMO_FPC_WINDOWS="$fpc" >/dev/null
    cmake --build "$build" -j"$jobs"
    package "$arch" "$build" "$ffmpeg"
done
