#!/usr/bin/env bash
# Installs what is missing, builds the library and tamomakemenu, and runs the
# main job: tamomakemenu --demo, which makes a background picture and four
# moving test clips and renders a menu from them in a 2x2 grid.
# The folder defaults to build/demo; another one can be given.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build/demo}

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tamomakemenu
build/cli/tamomakemenu --demo "$folder"
