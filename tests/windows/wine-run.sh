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
# Its status: 0 when it started, 2 when one was running already.
server_start=0
/usr/lib/wine/wineserver -p30 </dev/null >/dev/null 2>&1 || server_start=$?
if [ ! -p /dev/stdout ] && [ ! -p /dev/stderr ]; then
    exec "$loader" "$@"
fi
# The server keeps the program's output pipes open until it ends itself, and
# whoever reads them (ctest) would wait for it: the program writes to files,
# passed on when it ends.
output=$(mktemp) errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT

# The folder of the prefix's server (Debian's Wine names a folder of /tmp in
# the prefix's file "wineserver"), and whether its socket is there.
server_socket() {
    local folder
    folder=$(cat "$prefix/wineserver" 2>/dev/null) || { echo "(no file $prefix/wineserver)"; return; }
    echo "${TMPDIR:-/tmp}/$folder/server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")/socket"
}
socket_state() { if [ -S "$(server_socket)" ]; then echo present; else echo absent; fi; }

# What the status of a program that wrote nothing says.
status_meaning() {
    case $1 in
        0) echo "success, yet a test program always writes its results: this is no pass" ;;
        53) echo "a DLL it needs was not found (STATUS_DLL_NOT_FOUND); WINEPATH=${WINEPATH-(unset)}" ;;
        1 | 2) echo "the program's own code, or the status of a Wine server that Wine had to start and that failed" ;;
        *) if [ "$1" -gt 128 ]; then echo "killed by signal $(kill -l $(($1 - 128)) 2>/dev/null || echo $(($1 - 128)))"
           else echo "the low byte of the Windows exit code or exception"; fi ;;
    esac
}

# A test program that wrote nothing at all never reached its main function
# (Wine did not start it, or it died loading), or the output was lost: say
# everything known, and run it once more with Wine's error messages on to
# show why. The first status stands, whatever the second run does.
explain_silence() {
    local took=$1 again_status=0 again_output again_errors
    shift
    {
        echo "wine-run: '$1' wrote nothing and ended with exit status $status after $took ms: $(status_meaning "$status")"
        echo "wine-run: command: $loader $*"
        echo "wine-run: user $(id -un) ($(id -u)), HOME=${HOME-(unset)}, TMPDIR=${TMPDIR-(unset)}," \
            "WINEARCH=$WINEARCH, /proc: $([ -e /proc/self/exe ] && echo mounted || echo missing)"
        echo "wine-run: prefix $prefix, owner $(stat -c %u "$prefix" 2>/dev/null || echo '(missing)')," \
            "ready: $([ -f "$prefix/.ready" ] && echo yes || echo no)," \
            "update stamp: $(cat "$prefix/.update-timestamp" 2>/dev/null || echo '(none)')"
        echo "wine-run: 'wineserver -p30' before the run ended with $server_start (0: started, 2: running already)"
        echo "wine-run: server socket $(server_socket): $socket_before before the run, $(socket_state) now"
    } >&2
    again_output=$(mktemp) again_errors=$(mktemp)
    WINEDEBUG=err+all "$loader" "$@" >"$again_output" 2>"$again_errors" || again_status=$?
    {
        echo "wine-run: run again with WINEDEBUG=err+all, for the diagnosis only: exit status $again_status;" \
            "its output and errors:"
        sed 's/^/    | /' "$again_output" "$again_errors"
    } >&2
    rm -f "$again_output" "$again_errors"
}

socket_before=$(socket_state)
started=$(date +%s%N)
status=0
"$loader" "$@" >"$output" 2>"$errors" || status=$?
took=$((($(date +%s%N) - started) / 1000000))
cat "$output"
cat "$errors" >&2
# The test cases ask for this (their programs always write): elsewhere a
# program may well end silently with a status of its own.
if [ "${TAMO_WINE_EXPECT_OUTPUT:-0}" = 1 ] && [ ! -s "$output" ] && [ ! -s "$errors" ]; then
    explain_silence "$took" "$@"
    [ "$status" -ne 0 ] || status=1
fi
# A 64-bit program that died of an exception nobody handled may still end
# with status 0 under Wine 8 ("wine: Unhandled exception ...", "wine:
# Unhandled page fault ..."): that line of Wine's counts as the failure.
if [ "$status" -eq 0 ] && grep -q "^wine: Unhandled " "$errors"; then
    echo "wine-run: '$1' died of an unhandled exception, yet ended with status 0: counted as a failure" >&2
    status=1
fi
exit $status
