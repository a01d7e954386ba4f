#!/usr/bin/env bash
# Cross-builds FFmpeg for Windows (i686 or x86_64) with Debian's mingw-w64,
# from Debian's own source packages of FFmpeg, zlib and x264, as shared DLLs
# with import libraries. The result is cached outside the work tree, keyed by the
# FFmpeg version, the architecture and the configure line, and reused while
# it is there.
#
#   bash tools/build-ffmpeg-windows.sh ARCH     (ARCH: i686 or x86_64)
#
# Prints the installation prefix on its last line. TAMOMAKEMENU_CACHE sets
# the cache folder; without it the cache is /var/cache/tamomakemenu, or the
# user's own where that cannot be written (tools/cache-folder.sh).
set -euo pipefail

arch=${1:?usage: build-ffmpeg-windows.sh i686|x86_64}
case "$arch" in
    i686) triple=i686-w64-mingw32; ffmpeg_arch=x86 ;;
    x86_64) triple=x86_64-w64-mingw32; ffmpeg_arch=x86_64 ;;
    *) echo "build-ffmpeg-windows: unknown architecture '$arch'" >&2; exit 2 ;;
esac
jobs=$(nproc)

# The same FFmpeg as the Linux build's development packages.
version=$(dpkg-query -W -f='${Version}' libavcodec-dev)

# What the library and its tool need, and no more: every demuxer, decoder and
# parser (any input FFmpeg reads must work), every muxer (the output name
# picks one) with the native encoders their default codecs and the tool's
# sound need, the filters of the script host and the lavfi device it reads
# them through, the file protocol alone, no programs, no network and no
# hardware acceleration. H.264 comes from x264, as in Debian's FFmpeg, which
# makes the build GPL-licensed like Debian's.
video_encoders=libx264,mpeg1video,mpeg2video,mpeg4,h263,h263p,h261,msmpeg4v2,msmpeg4v3,wmv1,wmv2,flv,dnxhd,dvvideo
video_encoders+=,rawvideo,wrapped_avframe,png,apng,mjpeg,amv,gif,bmp,rv10,roq,cinepak,a64multi,fits,vc2,ffv1
audio_encoders=mp2,mp2fixed,ac3,ac3_fixed,aac,flac,pcm_s16le,pcm_s16be,pcm_u8,pcm_alaw,pcm_mulaw
filters=buffer,buffersink,abuffer,abuffersink,movie,amovie,setpts,asetpts,fps,tpad,trim,atrim,color
filters+=,format,aformat,null,anull,nullsink,anullsink,scale,aresample,apad,anullsrc
configure_flags=(
    --enable-cross-compile --target-os=mingw32 --arch="$ffmpeg_arch" --cross-prefix="$triple-"
    --enable-shared --disable-static --disable-programs --disable-doc --disable-debug
    --disable-autodetect --enable-zlib --enable-w32threads --enable-gpl --enable-libx264
    --disable-network --disable-protocols --enable-protocol=file
    --disable-hwaccels --disable-devices --enable-indev=lavfi
    --disable-encoders --enable-encoder="$video_encoders,$audio_encoders"
    --disable-filters --enable-filter="$filters"
    --disable-postproc
)
key=$(printf '%s\n' "$version" "$arch" "${configure_flags[@]}" | sha256sum | cut -c1-16)
build_name=${version//[:+~]/_}-$arch-$key

source "$(dirname "$0")/cache-folder.sh"
tamo_reuse_cached "ffmpeg-windows/$build_name" "build-ffmpeg-windows: $arch"

bash "$(dirname "$0")/enable-debian-sources.sh"
tamo_start_build "$cache_root/work-$arch-$key"

cd "$work"
echo "build-ffmpeg-windows: $arch: fetching the sources of ffmpeg $version, zlib and x264"
apt-get source -qq "ffmpeg=$version" zlib x264 >/dev/null 2>&1 || apt-get source "ffmpeg=$version" zlib x264
ffmpeg_source=$(find "$work" -maxdepth 1 -type d -name 'ffmpeg-*' | head -n 1)
zlib_source=$(find "$work" -maxdepth 1 -type d -name 'zlib-*' | head -n 1)
x264_source=$(find "$work" -maxdepth 1 -type d -name 'x264-*' | head -n 1)

# zlib as a static library of the prefix, linked into FFmpeg's DLLs, so that
# PNG and the other zlib-coded formats decode.
echo "build-ffmpeg-windows: $arch: building zlib"
mkdir -p "$prefix/include" "$prefix/lib" "$work/zlib-objects"
for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
              trees uncompr zutil; do
    "$triple-gcc" -O2 -c "$zlib_source/$source.c" -o "$work/zlib-objects/$source.o"
done
"$triple-ar" rcs "$prefix/lib/libz.a" "$work"/zlib-objects/*.o
cp "$zlib_source/zlib.h" "$zlib_source/zconf.h" "$prefix/include/"

# x264 as a static library of the prefix, linked into libavcodec's DLL; its
# own threads are Windows threads.
echo "build-ffmpeg-windows: $arch: building x264"
(
    cd "$x264_source"
    ./configure --host="$triple" --cross-prefix="$triple-" --prefix="$prefix" --enable-static --disable-cli \
        --disable-opencl --disable-lavf --disable-ffms --disable-gpac --disable-lsmash --disable-swscale \
        >"$work/x264-configure.log" 2>&1 || { tail -n 40 "$work/x264-configure.log" config.log; exit 1; }
    make -j"$jobs" >"$work/x264-make.log" 2>&1 || { tail -n 40 "$work/x264-make.log"; exit 1; }
    make install-lib-static >/dev/null
)

echo "build-ffmpeg-windows: $arch: configuring and building ffmpeg on $jobs cores"
mkdir -p "$work/ffmpeg-build"
cd "$work/ffmpeg-build"
# mingw's libgcc goes into the DLLs, so that they depend on Windows' own DLLs
# and on each other alone.
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
"$ffmpeg_source/configure" --prefix="$prefix" "${configure_flags[@]}" --pkg-config=pkg-config \
    --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib -static-libgcc" \
    >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log" "$work/ffmpeg-build/ffbuild/config.log"; exit 1; }
for needed in CONFIG_ZLIB CONFIG_LIBX264_ENCODER CONFIG_PNG_DECODER; do
    grep -q "^#define $needed 1" config.h config_components.h ||
        { echo "build-ffmpeg-windows: $needed is off" >&2; exit 1; }
done
make -j"$jobs" >"$work/make.log" 2>&1 || { tail -n 40 "$work/make.log"; exit 1; }
make install >/dev/null

# What a package needs beside the DLLs: the configure line and the licences.
printf '%s\n' "$ffmpeg_source/configure --prefix=<prefix> ${configure_flags[*]} --pkg-config=pkg-config" \
    "  --extra-cflags=-I<prefix>/include --extra-ldflags=\"-L<prefix>/lib -static-libgcc\"" \
    >"$prefix/configure-line.txt"
mkdir -p "$prefix/licenses"
cp "$ffmpeg_source/COPYING.GPLv2" "$ffmpeg_source/COPYING.LGPLv2.1" "$ffmpeg_source/LICENSE.md" "$prefix/licenses/"
cp "$x264_source/COPYING" "$prefix/licenses/x264-COPYING"
cp "$x264_source/debian/copyright" "$prefix/licenses/x264-debian-copyright"
cp "$ffmpeg_source/debian/copyright" "$prefix/licenses/ffmpeg-debian-copyright"
cp "$zlib_source/debian/copyright" "$prefix/licenses/zlib-debian-copyright"
echo "$version" >"$prefix/version.txt"
echo "build-ffmpeg-windows: $arch: built in $(( $(date +%s) - started )) s"
touch "$prefix/.complete"
echo "$prefix"
