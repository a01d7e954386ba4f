# What the Windows DVD tests share, sourced with the folder name's start:
# a folder of the test's own, entered and removed when the test ends; the
# failure line; ffmpeg as the fixtures are made with; and the Linux reader
# (tests/tool/dvd_navigate.c) built there against Debian's libdvdnav.
#
#   source dvd_test_folder.sh tamo-wine-NAME
set -euo pipefail
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "/tmp/$1-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
ffmpeg_quiet() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH sh -c \
    'cc -O1 -o dvd_navigate "$1" $(pkg-config --cflags --libs dvdnav)' sh "$tests/tool/dvd_navigate.c" ||
    fail "dvd_navigate does not build"
