#!/usr/bin/env bash
# Builds the Debian packages libtamomakemenu1, libtamomakemenu-dev and
# tamomakemenu (with their debug symbols) into dist/debian/, with
# dpkg-buildpackage from debian/. The build runs in a copy of the sources
# outside the work tree (the files git knows, as they are now), so nothing
# in the tree changes but dist/debian/.
#
#   bash tools/build-deb.sh [OUTPUT_DIR]
#
# OUTPUT_DIR, a new or empty folder, takes the packages in place of
# dist/debian/ (which is replaced).
set -euo pipefail
output=${1:+$(realpath -m "$1")}
if [ -n "$output" ] && [ -n "$(ls -A "$output" 2>/dev/null)" ]; then
    echo "build-deb: $output is not empty" >&2
    exit 1
fi
cd "$(dirname "$0")/.."
top=$PWD
replace=
[ -n "$output" ] || { output=$top/dist/debian; replace=1; }

bash tools/install-deps.sh >/dev/null
version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d /tmp/tamomakemenu-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
source="$work/tamomakemenu-$version"
mkdir "$source"
# Tracked files and new ones not ignored: no build folders, no packages.
# Outside a git checkout (an unpacked archive of the sources), everything but
# the build folders and dist/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar -cf - --null -T - | tar -xf - -C "$source"
else
    tar -cf - --exclude='./build*' --exclude=./dist --exclude='./obj-*' . | tar -xf - -C "$source"
fi

started=$(date +%s)
(
    cd "$source"
    DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1
) || { tail -n 60 "$work/build.log"; echo "build-deb: dpkg-buildpackage failed" >&2; exit 1; }

[ -z "$replace" ] || rm -rf "$output"
mkdir -p "$output"
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$output/"
cp "$work/build.log" "$output/build.log"
echo "build-deb: built in $(( $(date +%s) - started )) s:"
ls "$output"/*.deb | sed 's/^/  /'
