#!/usr/bin/env bash
# Builds the fuzz target with clang, libFuzzer and AddressSanitizer, makes a
# seed corpus of small media files, and fuzzes for a bounded time
# (FUZZ_SECONDS, default 120). New crashes are left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAMO_FUZZ=ON -DTAMO_SANITIZE=address,undefined
cmake --build build-fuzz -j"$jobs" --target menu_fuzzer

seeds=build-fuzz/seeds
corpus=build-fuzz/corpus
findings=build-fuzz/findings
mkdir -p "$seeds" "$corpus" "$findings"
bash tests/fuzz/make_seeds.sh "$seeds"
cp tests/fuzz/regressions/* "$seeds/" 2>/dev/null || true

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
./build-fuzz/tests/menu_fuzzer -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -max_len=65536 -artifact_prefix="$findings/" "$corpus" "$seeds"
