#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages the project needs that are
# not installed yet. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    cmake make g++ pkg-config binutils
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libavfilter-dev libavdevice-dev
    ffmpeg
    libgtest-dev
    # clang for the fuzzing build, and llvm-symbolizer, without which the
    # sanitizers' and the fuzzer's reports name no function.
    clang libclang-rt-14-dev llvm
    g++-mingw-w64-i686 g++-mingw-w64-x86-64
    # lld's lld-link, with which a test links a host built by clang in Visual
    # C++'s mode (clang --driver-mode=cl) against the Windows package.
    lld
    nlohmann-json3-dev
    # The menu's words: libass (with FreeType, FriBidi, HarfBuzz and
    # fontconfig), the default font, and for the tests an OCR reader with
    # Arabic and Japanese and a font with Japanese letters for the fallback.
    libass-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
    tesseract-ocr tesseract-ocr-eng tesseract-ocr-ara tesseract-ocr-jpn fonts-vlgothic
    dvdauthor libdvdnav-dev groff-base man-db bash-completion
    # A disc's image and listing (--disc): genisoimage writes it, lsdvd reads it.
    genisoimage lsdvd
    # Debian's Python, with which a test reads the tool's JSON lines.
    python3
    # The Windows build: FFmpeg's assembly, Debian's source packages, the
    # package's zip files, and Wine (32-bit too) for its tests.
    nasm dpkg-dev zip wine wine64 wine32:i386
    # The Windows DVD programs: dvdauthor's scanner and parser are generated
    # (flex, bison); their test reads the image with genisoimage's isoinfo.
    flex bison
    # The Windows package's font, DejaVu Sans; Noto Sans CJK, which Wine's
    # DirectWrite falls back to for Chinese and Japanese characters in the
    # Windows tests of the text libraries.
    fonts-dejavu-core fonts-noto-cjk
    # The Debian packages of the project and their checks (dpkg-buildpackage
    # wants build-essential, which a minimal system lacks).
    build-essential debhelper fakeroot lintian
    # The Pascal unit's test: Free Pascal, its sources for the Windows units
    # and fpcmake; the C# class's: Mono's compiler and runtime.
    fp-compiler fp-utils fpc-source mono-mcs mono-runtime
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# wine32 is a package of the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
# The setting goes past sudo, which would drop it from the environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
