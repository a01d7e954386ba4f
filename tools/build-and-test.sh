#!/usr/bin/env bash
# Installs what is missing, builds the library, its tools and tests, and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/install-deps.sh
# The layers run one way, down: a wrong include fails before anything is built.
bash tools/check-layers.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
bash tools/run-ctest.sh --test-dir build -j"$jobs" --output-on-failure

# The Debian packages, built from a copy of the sources, then checked by
# lintian and used from a scratch root.
bash tools/build-deb.sh
bash tests/debian/check_debian_packages.sh dist/debian

# The Windows build for both architectures (FFmpeg cross-built once and kept
# in a cache), its package, and its tests under Wine.
bash tools/build-windows.sh
for arch in i686 x86_64; do
    bash tools/run-ctest.sh --test-dir "build-windows-$arch" --output-on-failure
done

# The same suite under AddressSanitizer/UndefinedBehaviorSanitizer (with leak
# checks) and the threaded tests under ThreadSanitizer; then a bounded fuzzing
# run seeded with small media files.
bash tools/sanitize-tests.sh
FUZZ_SECONDS=${FUZZ_SECONDS:-120} bash tools/fuzz.sh
