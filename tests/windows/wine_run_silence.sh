#!/usr/bin/env bash
# wine-run.sh on a test case that wrote nothing: a program Wine could not
# start fails with its status and Wine's own account of why, and a silent
# success is no pass; elsewhere a silent program keeps its status.
#
# TAMO_WINE_RUN, TAMO_TEST_PROGRAM
set -euo pipefail
fail() { echo "wine_run_silence: $*" >&2; exit 1; }

# run EXPECT_OUTPUT [VARIABLE=VALUE]... PROGRAM [ARGUMENT]...: its status and,
# in $said, all it wrote, through pipes as ctest reads it.
run() {
    local expect=$1
    shift
    status=0
    said=$(env TAMO_WINE_EXPECT_OUTPUT="$expect" "$@" 2>&1) || status=$?
}

# The FFmpeg DLLs out of reach: the program dies loading them, silently
# without Wine's error messages.
run 1 WINEPATH=Z:/nowhere "$TAMO_WINE_RUN" "$TAMO_TEST_PROGRAM" --gtest_list_tests
[ "$status" -eq 53 ] || fail "a program that could not load its DLLs ended with $status: $said"
grep -q 'wrote nothing and ended with exit status 53' <<<"$said" || fail "no account of the silence: $said"
grep -q 'STATUS_DLL_NOT_FOUND' <<<"$said" || fail "the status was not explained: $said"
grep -q 'import_dll Library avutil-' <<<"$said" || fail "Wine's own reason was not shown: $said"

run 1 "$TAMO_WINE_RUN" cmd /c exit 0
[ "$status" -ne 0 ] || fail "a test case that wrote nothing passed"
grep -q 'this is no pass' <<<"$said" || fail "no account of the silent success: $said"

# Elsewhere (the end-to-end scripts) silence is the program's own business.
run 0 "$TAMO_WINE_RUN" cmd /c exit 7
[ "$status" -eq 7 ] && [ -z "$said" ] || fail "a silent program outside the test cases gave $status: $said"
echo "wine_run_silence: passed"
