#!/usr/bin/env bash
# Builds the library and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (LeakSanitizer on) and runs every test; then the
# threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAMO_SANITIZE=address,undefined
cmake --build build-asan -j"$jobs"
bash tools/run-ctest.sh --test-dir build-asan -j"$jobs" --output-on-failure

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTAMO_SANITIZE=thread
cmake --build build-tsan -j"$jobs"
bash tools/run-ctest.sh --test-dir build-tsan -j"$jobs" --output-on-failure -L threads
