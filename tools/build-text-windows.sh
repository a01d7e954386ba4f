#!/usr/bin/env bash
# Cross-builds the text libraries for Windows (i686 or x86_64) with Debian's
# mingw-w64, from Debian's own source packages: FreeType, FriBidi, HarfBuzz
# (shaping with FreeType's faces, nothing else) and libass (DirectWrite finds
# the system's fonts; no fontconfig), each a DLL with its import library,
# headers and pkg-config file in one prefix. The result is cached outside the
# work tree, keyed by the source versions, this script and the compiler, and
# reused while it is there.
#
#   bash tools/build-text-windows.sh ARCH     (ARCH: i686 or x86_64)
#
# Prints the installation prefix on its last line. TAMOMAKEMENU_CACHE sets
# the cache folder as for FFmpeg's build (tools/cache-folder.sh).
set -euo pipefail

arch=${1:?usage: build-text-windows.sh i686|x86_64}
case "$arch" in
    i686 | x86_64) triple=$arch-w64-mingw32 ;;
    *) echo "build-text-windows: unknown architecture '$arch'" >&2; exit 2 ;;
esac
tools=$(cd "$(dirname "$0")" && pwd)
jobs=${TAMO_BUILD_JOBS:-$(nproc)}
sources=(freetype fribidi harfbuzz libass)

bash "$tools/enable-debian-sources.sh"
source "$tools/debian-sources.sh"
tamo_source_versions "${sources[@]}"

# The compilers are those of the win32 thread model: none of these libraries
# wants POSIX threads, so none needs winpthread's DLL.
compiler=$("$triple-gcc-win32" --version | head -n 1)
key=$( { printf '%s\n' "$arch" "${versions[@]}" "$compiler"; cat "$0"; } | sha256sum | cut -c1-16)
build_name=text-$arch-$key

source "$tools/cache-folder.sh"
tamo_reuse_cached "text-windows/$build_name" "build-text-windows: $arch"

tamo_start_build "$cache_root/work-text-$arch-$key"

tamo_fetch_sources "build-text-windows: $arch" "${sources[@]}"

# Every configure looks in the prefix alone, never at the Linux system's
# libraries.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
# libgcc (and for HarfBuzz's C++ what it takes of libstdc++) goes into every
# DLL, so that they depend on Windows' own DLLs and on each other alone. The
# options are part of the compiler's command because libtool links a DLL with
# the libraries it found the compiler to use, whatever LDFLAGS says.
export CC="$triple-gcc-win32 -static-libgcc" CXX="$triple-g++-win32 -static-libgcc -static-libstdc++"
export CPPFLAGS="-I$prefix/include" CFLAGS="-O2" CXXFLAGS="-O2" LDFLAGS="-L$prefix/lib"
common=(--host="$triple" --prefix="$prefix" --enable-shared --disable-static --disable-dependency-tracking)

# configure_in NAME SOURCE [OPTION]...: configures NAME in a build folder of
# its own and stays there; the caller makes and installs.
configure_in() {
    local name=$1 source=$2
    shift 2
    mkdir -p "$work/build-$name"
    cd "$work/build-$name"
    "$source/configure" "${common[@]}" "$@" >"$work/$name-configure.log" 2>&1 ||
        { tail -n 40 "$work/$name-configure.log" config.log; exit 1; }
}
quiet_make() {
    local name=$1
    shift
    make "$@" >>"$work/$name-make.log" 2>&1 || { tail -n 40 "$work/$name-make.log"; exit 1; }
}

# FreeType: its own zlib for compressed fonts, and none of PNG, bzip2,
# Brotli, HarfBuzz (whose auto-hinter use would make a cycle) or librsvg.
echo "build-text-windows: $arch: building freetype on $jobs cores"
configure_in freetype "$(source_of freetype)" \
    --with-zlib=no --with-bzip2=no --with-png=no --with-brotli=no --with-harfbuzz=no --with-librsvg=no
quiet_make freetype -j"$jobs"
quiet_make freetype install

# FriBidi: the library alone (no program, tests or manual pages).
echo "build-text-windows: $arch: building fribidi"
configure_in fribidi "$(source_of fribidi)"
quiet_make fribidi -C gen.tab -j"$jobs"
quiet_make fribidi -C lib -j"$jobs"
quiet_make fribidi -C lib install
quiet_make fribidi install-pkgconfigDATA

# HarfBuzz: the shaping library on FreeType's faces, linked without
# libstdc++ as it is built to be; nothing of GLib, Cairo, ICU, Graphite or
# Windows' own text engines, and neither the subsetter nor the utilities.
echo "build-text-windows: $arch: building harfbuzz"
configure_in harfbuzz "$(source_of harfbuzz)" --with-libstdc++=no \
    --with-freetype=yes --with-glib=no --with-gobject=no --with-cairo=no --with-chafa=no --with-icu=no \
    --with-graphite2=no --with-uniscribe=no --with-gdi=no --with-directwrite=no --with-coretext=no \
    --disable-gtk-doc --disable-introspection
# Its configure takes mingw's POSIX threads header for POSIX threads; the
# library's locks are then Windows' own critical sections instead.
sed -i '/^#define HAVE_PTHREAD 1$/d' config.h
quiet_make harfbuzz -C src -j"$jobs" libharfbuzz.la harfbuzz.pc
quiet_make harfbuzz -C src install-libLTLIBRARIES lib_LTLIBRARIES=libharfbuzz.la
quiet_make harfbuzz -C src install-pkgincludeHEADERS install-pkgconfigDATA \
    pkginclude_HEADERS='$(HBHEADERS)' pkgconfig_DATA=harfbuzz.pc

# libass: DirectWrite as its font provider (loaded at run time), no
# fontconfig, no libunibreak (as Debian's), its assembly as on Linux.
echo "build-text-windows: $arch: building libass"
configure_in libass "$(source_of libass)" \
    --enable-directwrite --disable-fontconfig --disable-coretext --disable-libunibreak --enable-asm
grep -q '^#define CONFIG_DIRECTWRITE 1' config.h || { echo "build-text-windows: libass has no DirectWrite" >&2; exit 1; }
# (Without its tests and tools its one Makefile builds the library alone.)
quiet_make libass -j"$jobs"
quiet_make libass install

# What a package needs beside the DLLs: the licences and the versions.
mkdir -p "$prefix/licenses"
for source in "${sources[@]}"; do
    folder=$(source_of "$source")
    cp "$folder/debian/copyright" "$prefix/licenses/$source-debian-copyright"
done
cp "$(source_of freetype)/docs/FTL.TXT" "$prefix/licenses/freetype-FTL.TXT"
cp "$(source_of freetype)/docs/GPLv2.TXT" "$prefix/licenses/freetype-GPLv2.TXT"
cp "$(source_of fribidi)/COPYING" "$prefix/licenses/fribidi-COPYING"
cp "$(source_of harfbuzz)/COPYING" "$prefix/licenses/harfbuzz-COPYING"
cp "$(source_of libass)/COPYING" "$prefix/licenses/libass-COPYING"
printf '%s\n' "${versions[@]}" >"$prefix/versions.txt"
echo "build-text-windows: $arch: built in $(( $(date +%s) - started )) s"
touch "$prefix/.complete"
echo "$prefix"
