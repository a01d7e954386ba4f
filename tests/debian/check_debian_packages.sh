#!/usr/bin/env bash
# The Debian packages that tools/build-deb.sh made in dist/debian/, checked
# as Debian and a user take them: lintian, then the three packages unpacked
# into a scratch root with dpkg -x, the example host built there against the
# -dev package (with its pkg-config file and with its CMake package), and a
# menu rendered by each example and by the packaged tool, decoded back.
#
#   bash tests/debian/check_debian_packages.sh [DIST_DIR]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dist=$(readlink -f "${1:-dist/debian}")
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/tamomakemenu-debs-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

packages=()
for name in libtamomakemenu1 libtamomakemenu-dev tamomakemenu; do
    found=("$dist/${name}_"*"_$arch.deb")
    [ -f "${found[0]}" ] || fail "no $name package in $dist"
    packages+=("${found[0]}")
done

# Every tag lintian knows, shown; an error or a warning that no override
# explains fails. (As root lintian says that it is root: not a tag.)
echo "lintian on ${packages[*]##*/}:"
lintian --allow-root --fail-on error,warning --display-info --pedantic --show-overrides "${packages[@]}" ||
    fail "lintian found errors or warnings"
echo "lintian: no errors, no warnings"

for package in "${packages[@]}"; do dpkg -x "$package" "$root"; done
libdir=$root/usr/lib/$multiarch
[ -e "$root/usr/share/man/man1/tamomakemenu.1.gz" ] || fail "no manual page"
man -l "$root/usr/share/man/man1/tamomakemenu.1.gz" 2>&1 >/dev/null | grep . && fail "the manual page warns"
bash -c "source /usr/share/bash-completion/bash_completion 2>/dev/null; source '$root/usr/share/bash-completion/completions/tamomakemenu'; complete -p tamomakemenu" >/dev/null ||
    fail "the bash completion does not load"
dpkg-deb -f "${packages[2]}" Depends | grep -q 'libtamomakemenu1 (>= ' || fail "the tool does not depend on the library"
dpkg-deb -f "${packages[1]}" Depends | grep -q 'libtamomakemenu1 (= ' || fail "-dev does not depend on the same library"

cd "$work"
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=gray:s=352x288 -frames:v 1 back.png
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=160x120:r=25:d=2 -c:v mpeg4 clip.avi
decode() {
    ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
        -of csv=p=0 "$1" | awk -F, '{ print $3 " frames of " $1 "x" $2 }'
}
expect_menu() {
    local menu=$1 got
    got=$(decode "$menu")
    # One second at 25 frames per second: 25 + 1 frames.
    [ "$got" = "26 frames of 720x576" ] || fail "$menu: $got"
    echo "$menu: $got"
}

# The example as the -dev package ships it, with pkg-config: the .pc file
# finds the scratch root from its own place, and the program finds the
# library there through the run path the Makefile sets from it.
examples=$root/usr/share/doc/libtamomakemenu-dev/examples
cp -r "$examples" with-pkg-config
PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_LIBDIR=$libdir/pkgconfig make -s -C with-pkg-config \
    CFLAGS="-O2 -Wall -Wextra -Werror"
[ "$(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --variable=includedir TamoMakeMenu)" -ef "$root/usr/include" ] ||
    fail "pkg-config's include folder is not the scratch root's"
ldd with-pkg-config/make_menu | grep -q "libTamoMakeMenu.so.1 => $libdir/" || fail "the example's library: $(ldd with-pkg-config/make_menu)"
with-pkg-config/make_menu back.png clip.avi pkg-config.mpg >/dev/null 2>&1 || fail "the example (pkg-config)"
expect_menu pkg-config.mpg

# The lower-case name answers as the library's own does.
for query in --modversion --cflags --libs; do
    [ "$(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config $query tamomakemenu)" = \
      "$(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config $query TamoMakeMenu)" ] || fail "pkg-config $query tamomakemenu"
done

# The same with the CMake package.
cmake -S "$examples" -B with-cmake -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >/dev/null
cmake --build with-cmake >/dev/null
with-cmake/make_menu back.png clip.avi cmake.mpg >/dev/null 2>&1 || fail "the example (CMake)"
expect_menu cmake.mpg

# The packaged tool, with the packaged library (installed, it is on the
# system's search path; here the scratch root's folder stands for it).
# Debian's programs find their libraries on the system's search path, not
# through a run path of their own.
! readelf -d "$root/usr/bin/tamomakemenu" "$libdir"/libTamoMakeMenu.so.1 | grep -E 'R(UN)?PATH' ||
    fail "a run path in the packaged binaries"
LD_LIBRARY_PATH=$libdir "$root/usr/bin/tamomakemenu" --version | grep -q '^tamomakemenu ' || fail "tool --version"
LD_LIBRARY_PATH=$libdir ldd "$root/usr/bin/tamomakemenu" | grep -q "libTamoMakeMenu.so.1 => $libdir/" ||
    fail "the tool's library"
LD_LIBRARY_PATH=$libdir "$root/usr/bin/tamomakemenu" -b back.png -o tool.mpg -t 1 --grid 1x1 clip.avi 2>tool.txt ||
    fail "the tool: $(cat tool.txt)"
expect_menu tool.mpg

# .rm, .rmvb and .pmp files through their scripts. As root the scripts go
# beside the program, into the scratch root's usr/bin; as an ordinary user,
# who may not write there, into the library's own folder in the temporary
# folder. Either way none is left afterwards, nor that folder.
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=gray:s=176x144:r=25:d=2 -c:v rv10 -f rm back.rm
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=176x144:r=25:d=2 -c:v rv20 -f rm red.rmvb
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=176x144:r=25:d=2 -c:v rv10 -f rm blue.pmp
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    LD_LIBRARY_PATH=$libdir "$root/usr/bin/tamomakemenu" -q -b back.rm -o scripts-root.mpg -t 1 --grid 2x1 \
        red.rmvb blue.pmp 2>tool.txt || fail "the tool on script inputs, as root: $(cat tool.txt)"
    expect_menu scripts-root.mpg
    as_user=(runuser -u nobody --)
    chmod 755 "$work"
fi
user_id=$("${as_user[@]}" id -u)
own_folder=${TMPDIR:-/tmp}/tamomakemenu-$user_id
[ ! -e "$own_folder" ] || fail "$own_folder is there before the ordinary user's run"
mkdir user-output
[ ${#as_user[@]} -eq 0 ] || chown nobody user-output
"${as_user[@]}" env LD_LIBRARY_PATH="$libdir" "$root/usr/bin/tamomakemenu" -q -b back.rm -o user-output/scripts.mpg \
    -t 1 --grid 2x1 red.rmvb blue.pmp 2>tool.txt || fail "the tool on script inputs, as user $user_id: $(cat tool.txt)"
expect_menu user-output/scripts.mpg
left=$(find "$root" "$work" -name '*.avs')
[ -z "$left" ] || fail "scripts left: $left"
[ ! -e "$own_folder" ] || fail "$own_folder is left"
echo "the tool read .rm, .rmvb and .pmp files as root and as user $user_id; no script is left"

# The C# example as a developer builds it with the -dev package (its class
# and the Mono configuration beside it), run by a user who has the runtime
# package alone: no libTamoMakeMenu.so there, only the soname.
for file in TamoMakeMenu.h TamoMakeMenu.pas TamoMakeMenu.cs; do
    [ -f "$root/usr/include/$file" ] || fail "-dev has no $file"
done
runtime_root=$work/runtime-root
dpkg -x "${packages[0]}" "$runtime_root"
runtime_libdir=$runtime_root/usr/lib/$multiarch
[ ! -e "$runtime_libdir/libTamoMakeMenu.so" ] && [ -e "$runtime_libdir/libTamoMakeMenu.so.1" ] ||
    fail "the runtime package's library: $(ls "$runtime_libdir")"
mkdir csharp
mcs -langversion:5 -warnaserror -out:csharp/make_menu.exe "$examples/make_menu.cs" "$root/usr/include/TamoMakeMenu.cs"
# Without the configuration Mono looks for libTamoMakeMenu.so and finds none.
! LD_LIBRARY_PATH="$runtime_libdir" mono csharp/make_menu.exe back.png clip.avi csharp/menu.mpg >csharp.txt 2>&1 ||
    fail "the C# example ran without its dllmap"
grep -q DllNotFoundException csharp.txt || fail "without its dllmap: $(cat csharp.txt)"
cp "$examples/TamoMakeMenu.dllmap.config" csharp/make_menu.exe.config
[ ${#as_user[@]} -eq 0 ] || chown nobody csharp
"${as_user[@]}" env LD_LIBRARY_PATH="$runtime_libdir" mono csharp/make_menu.exe back.png clip.avi csharp/menu.mpg \
    >csharp.txt 2>&1 || fail "the C# example with the runtime package alone: $(cat csharp.txt)"
expect_menu csharp/menu.mpg
echo "the C# example ran with the runtime package alone, as user $user_id"

# Built again from the same sources, in another temporary folder, the
# packages are the same bytes.
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" bash "$top/tools/build-deb.sh" "$work/rebuilt" >/dev/null
for package in "$dist"/*.deb; do
    cmp -s "$package" "$work/rebuilt/${package##*/}" || fail "${package##*/} is not the same when built again"
done
echo "built again: the same bytes in each of ${#packages[@]} packages and their debug symbols"
echo "PASS: the Debian packages in a scratch root"
