#!/usr/bin/env bash
# Cross-builds the DVD authoring programs for Windows (i686 or x86_64) with
# Debian's mingw-w64, from Debian's own source packages: dvdauthor.exe and
# spumux.exe (dvdauthor) and genisoimage.exe (cdrkit), on static libraries of
# libxml2, libpng, zlib, bzip2, FreeType and FriBidi (with which spumux draws
# text subtitles) built from their Debian sources too, so that each program
# needs Windows' own DLLs alone. The result is cached outside the work tree,
# keyed by the source versions, this script and the compiler, and reused
# while it is there.
#
#   bash tools/build-dvd-tools-windows.sh ARCH     (ARCH: i686 or x86_64)
#
# Prints the installation prefix on its last line; the programs are in its
# bin/, their licences in licenses/. TAMOMAKEMENU_CACHE sets the cache folder
# as for FFmpeg's build (tools/cache-folder.sh).
set -euo pipefail

arch=${1:?usage: build-dvd-tools-windows.sh i686|x86_64}
case "$arch" in
    i686 | x86_64) triple=$arch-w64-mingw32 ;;
    *) echo "build-dvd-tools-windows: unknown architecture '$arch'" >&2; exit 2 ;;
esac
tools=$(cd "$(dirname "$0")" && pwd)
jobs=${TAMO_BUILD_JOBS:-$(nproc)}
sources=(dvdauthor cdrkit libxml2 libpng1.6 zlib bzip2 freetype fribidi)

bash "$tools/enable-debian-sources.sh"
source "$tools/debian-sources.sh"
tamo_source_versions "${sources[@]}"

# The compilers of the win32 thread model: nothing here wants POSIX threads.
compiler=$("$triple-gcc-win32" --version | head -n 1)
key=$( { printf '%s\n' "$arch" "${versions[@]}" "$compiler"; cat "$0"; } | sha256sum | cut -c1-16)
build_name=dvd-tools-$arch-$key

source "$tools/cache-folder.sh"
tamo_reuse_cached "dvd-tools-windows/$build_name" "build-dvd-tools-windows: $arch"

tamo_start_build "$cache_root/work-dvd-tools-$arch-$key"

tamo_fetch_sources "build-dvd-tools-windows: $arch" "${sources[@]}"

# libgcc goes into every program, so that they need Windows' DLLs alone.
cc="$triple-gcc-win32"
cflags=(-O2 -static-libgcc)
mkdir -p "$prefix/bin" "$prefix/licenses" "$work/static/include" "$work/static/lib"
static=$work/static

# compile_into LIBRARY SOURCE... [-- OPTION...]: the C files compiled with
# the options, on all the cores, and archived as the static library LIBRARY.
compile_into() {
    local library=$1 objects=$work/objects-${1##*/} files=() options=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do files+=("$1"); shift; done
    [ $# -eq 0 ] || { shift; options=("$@"); }
    mkdir -p "$objects"
    printf '%s\n' "${files[@]}" |
        (cd "$objects" && xargs -P "$jobs" -n 4 "$cc" "${cflags[@]}" "${options[@]}" -c) >>"$work/compile.log" 2>&1 ||
        { tail -n 40 "$work/compile.log"; echo "build-dvd-tools-windows: compiling into $library failed" >&2; exit 1; }
    "$triple-ar" rcs "$library" "$objects"/*.o
}

# The few POSIX headers the programs include that Windows lacks, with what
# the programs take of them: the byte order's conversions of the network's
# header (spumux, genisoimage), of <endian.h> and <byteswap.h> (genisoimage's
# checksums).
posix=$work/posix-headers
mkdir -p "$posix/netinet" "$posix/sys"
{
    echo '#include <stdint.h>'
    printf '#define %s(value) %s(value)\n' htonl __builtin_bswap32 ntohl __builtin_bswap32 \
        htons __builtin_bswap16 ntohs __builtin_bswap16
} >"$posix/netinet/in.h"
printf '#define %s\n' '__LITTLE_ENDIAN 1234' '__BIG_ENDIAN 4321' '__BYTE_ORDER __LITTLE_ENDIAN' >"$posix/endian.h"
printf '#define bswap_%s(value) __builtin_bswap%s(value)\n' 16 16 32 32 64 64 >"$posix/byteswap.h"

# zlib, libpng, bzip2, FreeType and FriBidi, whose C files need no
# configuring.
echo "build-dvd-tools-windows: $arch: building zlib, libpng, bzip2, FreeType and FriBidi"
zlib_source=$(source_of zlib)
compile_into "$static/lib/libz.a" "$zlib_source"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zlib_source/zlib.h" "$zlib_source/zconf.h" "$static/include/"
png_source=$(source_of libpng1.6)
cp "$png_source/scripts/pnglibconf.h.prebuilt" "$png_source/pnglibconf.h"
compile_into "$static/lib/libpng.a" "$png_source"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c \
    -- -I"$static/include" -DPNG_INTEL_SSE_OPT=0
cp "$png_source/png.h" "$png_source/pngconf.h" "$png_source/pnglibconf.h" "$static/include/"
bzip2_source=$(source_of bzip2)
compile_into "$static/lib/libbz2.a" "$bzip2_source"/{blocksort,huffman,crctable,randtable,compress,decompress,bzlib}.c
cp "$bzip2_source/bzlib.h" "$static/include/"
# FreeType's own base and the modules of TrueType and OpenType fonts and of
# both rasterizers (spumux draws its letters in one colour, the monochrome
# one's work), in the order of FreeType's own list, with the zlib above for
# compressed fonts, as its documentation's build without configure has it.
freetype_source=$(source_of freetype)
grep -E ', (autofit_module|tt_driver|cff_driver|psaux_module|psnames_module|pshinter_module|sfnt_module)_class \)' \
    "$freetype_source/include/freetype/config/ftmodule.h" >"$static/include/spumux-font-modules.h"
grep -E ', (ft_smooth_renderer|ft_raster1_renderer)_class \)' \
    "$freetype_source/include/freetype/config/ftmodule.h" >>"$static/include/spumux-font-modules.h"
[ "$(wc -l <"$static/include/spumux-font-modules.h")" = 9 ] ||
    { echo "build-dvd-tools-windows: FreeType's modules are not all in its list" >&2; exit 1; }
font_modules='-DFT_CONFIG_MODULES_H=<spumux-font-modules.h>'
compile_into "$static/lib/libfreetype.a" \
    "$freetype_source"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftglyph,ftbitmap,ftstroke,ftsynth,ftmm}.c \
    "$freetype_source"/src/{autofit/autofit,truetype/truetype,cff/cff,psaux/psaux,psnames/psnames}.c \
    "$freetype_source"/src/{pshinter/pshinter,sfnt/sfnt,smooth/smooth,raster/raster,gzip/ftgzip}.c \
    -- -DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_SYSTEM_ZLIB "$font_modules" -I"$freetype_source/include" -I"$static/include"
cp -r "$freetype_source/include/." "$static/include/"
# FriBidi's library with the tables its source holds, and the header
# configure would write.
fribidi_source=$(source_of fribidi)
mkdir -p "$static/include/fribidi"
fribidi_version() { sed -n "s/^m4_define(fribidi_$1_version, \([0-9]*\)).*/\1/p" "$fribidi_source/configure.ac"; }
sed -e "s/@PACKAGE@/fribidi/; s/@PACKAGE_NAME@/GNU FriBidi/; s/@PACKAGE_BUGREPORT@//" \
    -e "s/@FRIBIDI_VERSION@/$(fribidi_version major).$(fribidi_version minor).$(fribidi_version micro)/" \
    -e "s/@FRIBIDI_MAJOR_VERSION@/$(fribidi_version major)/; s/@FRIBIDI_MINOR_VERSION@/$(fribidi_version minor)/" \
    -e "s/@FRIBIDI_MICRO_VERSION@/$(fribidi_version micro)/; s/@FRIBIDI_INTERFACE_VERSION@/$(fribidi_version interface)/g" \
    -e "s/@SIZEOF_INT@/4/; s/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//; s/@configure_input@/written for Windows/" \
    "$fribidi_source/lib/fribidi-config.h.in" >"$static/include/fribidi/fribidi-config.h"
cp "$fribidi_source"/lib/fribidi*.h "$static/include/fribidi/"
compile_into "$static/lib/libfribidi.a" "$fribidi_source"/lib/fribidi*.c \
    -- -I"$static/include/fribidi" -I"$fribidi_source/lib" -DHAVE_STDLIB_H=1 -DHAVE_STRING_H=1 -DHAVE_STRINGIZE=1

# genisoimage with cdrkit's own CMake build, the image maker alone and none
# of the programs that write discs: no SCSI (libusal), so -M and -C read an
# image file, not a drive; the rest, UDF and -dvd-video among it, as on
# Linux. Of the libraries above it needs zlib and bzip2 alone, and it builds
# beside libxml2, dvdauthor and spumux (its checks and libxml2's run one at a
# time).
cdrkit_source=$(source_of cdrkit)
build_genisoimage() {
    echo "build-dvd-tools-windows: $arch: building genisoimage"
    sed -i 's/^SUBDIRS(.*/SUBDIRS(include genisoimage libhfs_iso librols libunls)/' "$cdrkit_source/CMakeLists.txt"
    sed -i -e '/AddScgBits/d' -e 's/ -DUSE_SCG//' \
        -e 's/^TARGET_LINK_LIBRARIES(genisoimage .*/TARGET_LINK_LIBRARIES(genisoimage hfs_iso unls rols z bz2)/' \
        "$cdrkit_source/genisoimage/CMakeLists.txt"
    sed -i 's/ -DUSE_SCG//' "$cdrkit_source/libhfs_iso/CMakeLists.txt"
    # (Running programs, librols' fexec, is not the image maker's.)
    sed -i 's/ fexec\.c//' "$cdrkit_source/librols/CMakeLists.txt"
    # Windows gives every file the inode 0: the inodes are not cached (hard
    # links are not found, as on Cygwin), and directory loops, which only
    # symbolic links Windows does not show could make, are not looked for.
    sed -i 's/^int\tcache_inodes = 1;.*/int\tcache_inodes = 0;/' "$cdrkit_source/genisoimage/genisoimage.c"
    sed -i 's/^\tif (!follow_links &&$/\tif (!follow_links \&\& cache_inodes \&\&/' "$cdrkit_source/genisoimage/tree.c"
    grep -q '^int.cache_inodes = 0;' "$cdrkit_source/genisoimage/genisoimage.c" &&
        grep -q 'if (!follow_links && cache_inodes &&' "$cdrkit_source/genisoimage/tree.c" ||
        { echo "build-dvd-tools-windows: genisoimage's inode checks were not found" >&2; exit 1; }
    # What genisoimage takes of POSIX that Windows lacks: no users (the image's
    # owner is 0, as -r makes it anyway), no symbolic links, no sbrk for its
    # memory statistics, devices' numbers, and stat that takes a folder's name
    # with a slash at its end (msvcrt's refuses it). Its jigdo templates'
    # -jigdo-exclude and -jigdo-force-md5 patterns need regular expressions,
    # which Windows has not: given one, it says so and stops.
    printf '#define %s\n' 'major(device) ((int)(((device) >> 8) & 0xff))' 'minor(device) ((int)((device) & 0xff))' \
        'makedev(major, minor) ((((major) & 0xff) << 8) | ((minor) & 0xff))' >"$posix/sys/sysmacros.h"
    cat >"$posix/regex.h" <<'EOF'
#include <stdio.h>
#include <stdlib.h>
typedef struct { int unused; } regex_t;
typedef struct { int rm_so, rm_eo; } regmatch_t;
#define REG_NEWLINE 4
static inline int regcomp(regex_t *compiled, const char *pattern, int flags) {
    (void)compiled, (void)flags;
    fprintf(stderr, "genisoimage: this build takes no patterns (\"%s\")\n", pattern);
    exit(1);
}
static inline int regexec(const regex_t *compiled, const char *text, size_t count, regmatch_t *matches, int flags) {
    (void)compiled, (void)text, (void)count, (void)matches, (void)flags;
    return 1;
}
EOF
    cat >"$posix/genisoimage-windows.h" <<'EOF'
#define _POSIX_VERSION 200112L
#include <sys/types.h>
#include <sys/stat.h>
#include <string.h>
typedef char *caddr_t;
typedef int uid_t;
typedef int gid_t;
typedef unsigned short nlink_t;
#define __THROW
#define getuid() 0
#define getgid() 0
#define setreuid(real, effective) 0
#define sbrk(increment) ((void *)0)
/* The name without the slashes at its end, in name (of 4096 bytes), or the
   name itself where it is longer. */
static inline const char *genisoimage_stat_name(const char *path, char *name) {
    size_t length = strlen(path);
    if (length >= 4096) return path;
    memcpy(name, path, length + 1);
    while (length > 1 && (name[length - 1] == '/' || name[length - 1] == '\\') && name[length - 2] != ':')
        name[--length] = 0;
    return name;
}
/* With 64-bit offsets stat is _stat64 (x86_64) or _stati64 (i686). */
#define _stat64(path, status) (_stat64)(genisoimage_stat_name(path, (char[4096]){0}), status)
#define _stati64(path, status) (_stati64)(genisoimage_stat_name(path, (char[4096]){0}), status)
#define lstat(path, status) stat(path, status)
EOF
    cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
EOF
    # The answers its checks cannot get by running a Windows program, and no
    # POSIX threads (winpthread) or libmagic.
    cmake -S "$cdrkit_source" -B "$work/build-cdrkit" -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
        -DBITFIELDS_HTOL=1 -DBITFIELDS_HTOL__TRYRUN_OUTPUT= -DUSE_PTHREAD=0 -DUSE_MAGIC=0 \
        -DCMAKE_C_FLAGS="-O2 -D_FILE_OFFSET_BITS=64 -include $posix/genisoimage-windows.h -I$posix -I$static/include" \
        -DCMAKE_EXE_LINKER_FLAGS="-static-libgcc -L$static/lib" >"$work/cdrkit-configure.log" 2>&1 ||
        { tail -n 40 "$work/cdrkit-configure.log"; exit 1; }
    cmake --build "$work/build-cdrkit" --target genisoimage -j"$jobs" >"$work/cdrkit-make.log" 2>&1 ||
        { tail -n 40 "$work/cdrkit-make.log"; exit 1; }
    cp "$work/build-cdrkit/genisoimage/genisoimage.exe" "$prefix/bin/"
}
build_genisoimage &
genisoimage_job=$!

# libxml2: the parser, the tree and the text reader dvdauthor reads its XML
# with; Windows has no iconv, and UTF-8, UTF-16 and the ISO-8859 encodings
# are libxml2's own.
echo "build-dvd-tools-windows: $arch: building libxml2"
mkdir -p "$work/build-libxml2"
cd "$work/build-libxml2"
"$(source_of libxml2)/configure" --host="$triple" --prefix="$static" --enable-static --disable-shared \
    --disable-dependency-tracking --with-minimum --with-tree --with-reader --with-push --with-output \
    --with-iso8859x --without-iconv --without-zlib --without-lzma --without-python --without-threads \
    CC="$cc" CFLAGS="-O2" >"$work/libxml2-configure.log" 2>&1 ||
    { tail -n 40 "$work/libxml2-configure.log" config.log; exit 1; }
# Debian's patches change Makefile.am for tests alone: the Makefile.in that
# comes with the source serves, and automake is not run again.
no_autotools=(ACLOCAL=true AUTOMAKE=true AUTOCONF=true AUTOHEADER=true)
make -j"$jobs" "${no_autotools[@]}" libxml2.la >"$work/libxml2-make.log" 2>&1 ||
    { tail -n 40 "$work/libxml2-make.log"; exit 1; }
make "${no_autotools[@]}" install-libLTLIBRARIES >/dev/null
make "${no_autotools[@]}" -C include install >/dev/null
cd "$work"

# dvdauthor and spumux, compiled from the files their Makefile lists, with
# the settings configure finds for mingw written out, spumux with PNG pictures
# alone (no ImageMagick or GraphicsMagick: the menus' buttons come as PNG)
# and fonts named by their files (no fontconfig), file names taken as UTF-8
# as everywhere.
echo "build-dvd-tools-windows: $arch: building dvdauthor and spumux"
dvdauthor_source=$(source_of dvdauthor)/src
mkdir -p "$work/dvdauthor" "$work/dvdauthor/include"
cd "$work/dvdauthor"
flex -s -B -Cem -odvdvml.c -Pdvdvm "$dvdauthor_source/dvdvml.l"
bison -o dvdvmy.c -d -p dvdvm "$dvdauthor_source/dvdvmy.y" 2>/dev/null
read -r name version bugs < <(sed -n 's/^AC_INIT(\([^,]*\),\([^,]*\),\([^)]*\)).*/\1 \2 \3/p' "$(source_of dvdauthor)/configure.ac")
{
    printf '#define PACKAGE_%s "%s"\n' NAME "$name" VERSION "$version" BUGREPORT "$bugs" STRING "$name $version"
    for have in STDBOOL_H STDLIB_H STDINT_H STRING_H STRINGS_H UNISTD_H INTTYPES_H MEMORY_H SYS_STAT_H SYS_TYPES_H \
                GETOPT_H IO_H GETOPT_LONG SETMODE DECL_O_BINARY FREETYPE FT2BUILD_H FRIBIDI; do
        echo "#define HAVE_$have 1"
    done
    echo '#define _FILE_OFFSET_BITS 64'
    # Windows' mkdir takes no mode, and _commit is its fsync.
    echo '#include <io.h>'
    echo '#define mkdir(path, mode) mkdir(path)'
    echo '#define fsync(descriptor) _commit(descriptor)'
} >config.h
# nl_langinfo is used for iconv alone, which this build is without.
: >include/langinfo.h
dvdauthor_files=(dvdauthor dvdcompile dvdvml dvdvmy dvdifo dvdvob dvdpgc dvdcli readxml conffile compat)
spumux_files=(subgen subgen-parse-xml readxml subgen-encode subgen-image conffile compat subrender subreader subfont)
for file in $(printf '%s\n' "${dvdauthor_files[@]}" "${spumux_files[@]}" | sort -u); do
    [ -f "$file.c" ] || ln -s "$dvdauthor_source/$file.c" "$file.c"
done
common_options=(-I. -Iinclude -I"$posix" -I"$dvdauthor_source" -I"$static/include" -I"$static/include/libxml2"
                -DLIBXML_STATIC '-DSYSCONFDIR="/etc"')
program() {
    local name=$1
    shift
    "$cc" "${cflags[@]}" "${common_options[@]}" -o "$prefix/bin/$name.exe" "$@" -L"$static/lib" -lxml2 -lpng -lz -lm \
        >>"$work/dvdauthor-make.log" 2>&1 || { tail -n 40 "$work/dvdauthor-make.log"; exit 1; }
}
program dvdauthor "${dvdauthor_files[@]/%/.c}"
program spumux "${spumux_files[@]/%/.c}" -lfreetype -lfribidi
cd "$work"

wait "$genisoimage_job"
"$triple-strip" "$prefix/bin/dvdauthor.exe" "$prefix/bin/spumux.exe" "$prefix/bin/genisoimage.exe"

# What a package needs beside the programs: the licences and the versions.
cp "$(source_of dvdauthor)/COPYING" "$prefix/licenses/dvdauthor-COPYING"
cp "$cdrkit_source/COPYING" "$prefix/licenses/cdrkit-COPYING"
for source in "${sources[@]}"; do
    cp "$(source_of "$source")/debian/copyright" "$prefix/licenses/$source-debian-copyright"
done
cp "$(source_of libxml2)/Copyright" "$prefix/licenses/libxml2-Copyright"
cp "$png_source/LICENSE" "$prefix/licenses/libpng-LICENSE"
cp "$freetype_source/docs/FTL.TXT" "$prefix/licenses/freetype-FTL.TXT"
cp "$freetype_source/docs/GPLv2.TXT" "$prefix/licenses/freetype-GPLv2.TXT"
cp "$fribidi_source/COPYING" "$prefix/licenses/fribidi-COPYING"
cp "$bzip2_source/LICENSE" "$prefix/licenses/bzip2-LICENSE"
printf '%s\n' "${versions[@]}" >"$prefix/versions.txt"
echo "build-dvd-tools-windows: $arch: built in $(( $(date +%s) - started )) s"
touch "$prefix/.complete"
echo "$prefix"
