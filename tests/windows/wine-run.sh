#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in a prefix of the
# build's own that is made on first use (a 32-bit prefix for i686).
#
#   wine-run.sh ARCH PREFIX PROGRAM [ARGUMENT]...
set -euo pipefail
arch=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all}
case "$arch" in
    i686) export WINEARCH=win32; loader=/usr/lib/wine/wine ;;
    x86_64) export WINEARCH=win64; loader=/usr/lib/wine/wine64 ;;
    *) echo "wine-run: unknown architecture '$arch'" >&2; exit 2 ;;
esac
if [ ! -f "$prefix/.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.ready" ]; then
            rm -rf "$prefix"
            "$loader" wineboot -i >/dev/null 2>&1
            /usr/lib/wine/wineserver -w
            touch "$prefix/.ready"
        fi
    ) 9>"$prefix.lock"
fi
# A server that outlives each program by half a minute: starting one for every
# test case would cost seconds each.
/usr/lib/wine/wineserver -p30 </dev/null >/dev/null 2>&1 || true
if [ ! -p /dev/stdout ] && [ ! -p /dev/stderr ]; then
    exec "$loader" "$@"
fi
# The server keeps the program's output pipes open until it ends itself, and
# whoever reads them (ctest) would wait for it: the program writes to files,
# passed on when it ends.
output=$(mktemp) errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
"$loader" "$@" >"$output" 2>"$errors" || status=$?
cat "$output"
cat "$errors" >&2
exit $status
