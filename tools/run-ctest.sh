#!/usr/bin/env bash
# Runs ctest with the arguments given and fails where a green run would have
# tested nothing: no test found (a build folder with tests off, a label no
# test has), or a test that skipped or was disabled. TAMO_ALLOW_SKIPS=1 lets
# skips pass on a machine that cannot give some test what it needs; CI never
# sets it.
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT

ctest --no-tests=error "$@" 2>&1 | tee "$log"

# ctest lists the tests that did not run at the end, each with its reason.
not_run=$(grep -E '^[[:space:]]*[0-9]+ - .*\((Skipped|Disabled)\)$' "$log" || true)
if [ -n "$not_run" ] && [ "${TAMO_ALLOW_SKIPS:-0}" != 1 ]; then
    echo "Tests that did not run, which a green run does not allow:" >&2
    echo "$not_run" >&2
    exit 1
fi
