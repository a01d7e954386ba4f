#!/usr/bin/env bash
# Builds Free Pascal for Windows hosts from Debian's fpc-source: the i386
# cross compiler (with the installed ppcx64) and the run-time units of
# i386-win32 and x86_64-win64. Free Pascal links Windows programs itself, so
# no binutils are needed. The result is cached outside the work tree, keyed by
# the versions of fpc-source and fp-compiler and by this script, and reused
# while it is there.
#
#   bash tools/build-fpc-windows.sh
#
# Prints the prefix on its last line; PREFIX/bin/fpc-i386-win32 and
# PREFIX/bin/fpc-x86_64-win64 compile a program for each architecture (the
# usual compiler options follow). TAMOMAKEMENU_CACHE sets the cache folder;
# without it the cache is /var/cache/tamomakemenu, or the user's own where
# that cannot be written (tools/cache-folder.sh).
set -euo pipefail

source_version=$(dpkg-query -W -f='${Version}' fpc-source)
compiler_version=$(dpkg-query -W -f='${Version}' fp-compiler)
key=$(cat "$0" | sha256sum | cut -c1-16)
build_name=${source_version//[:+~]/_}-$key
source "$(dirname "$0")/cache-folder.sh"
tamo_reuse_cached "fpc-windows/$build_name" "build-fpc-windows"

# fpc-source installs one version folder, named after the upstream version.
fpc_version=$(ppcx64 -iV)
source_dir=/usr/share/fpcsrc/$fpc_version
messages=/usr/lib/x86_64-linux-gnu/fpc/$fpc_version/msg
[ -d "$source_dir/compiler" ] && [ -d "$source_dir/rtl" ] ||
    { echo "build-fpc-windows: no sources in $source_dir (fpc-source $source_version)" >&2; exit 1; }
[ "$compiler_version" = "$source_version" ] ||
    echo "build-fpc-windows: note: fp-compiler $compiler_version builds fpc-source $source_version" >&2

tamo_start_build "$cache_root/work-fpc-$key"

cp -r "$source_dir/compiler" "$source_dir/rtl" "$work/"
# Debian ships the Makefile.fpc files alone: the Makefiles are generated, the
# compiler's message files come from the installed compiler, and the
# per-processor makefile parts the RTL Makefiles include are empty in this
# version.
cp -r "$messages" "$work/compiler/msg"
(cd "$work/compiler" && fpcmake -r -Tall >/dev/null)
(cd "$work/rtl" && fpcmake -r -Tall >/dev/null)
touch "$work/rtl/i386/makefile.cpu" "$work/rtl/x86_64/makefile.cpu"

log=$work/build.log
run() { "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }; }
echo "build-fpc-windows: building the i386 compiler and the Windows units of Free Pascal $fpc_version" >&2
run make -C "$work/compiler" compiler PPC_TARGET=i386 FPC=/usr/bin/ppcx64
run make -C "$work/rtl/win32" all FPC="$work/compiler/ppc386" CPU_TARGET=i386 OS_TARGET=win32
run make -C "$work/rtl/win64" all FPC=/usr/bin/ppcx64 CPU_TARGET=x86_64 OS_TARGET=win64

mkdir -p "$prefix/bin" "$prefix/units"
cp "$work/compiler/ppc386" /usr/bin/ppcx64 "$prefix/bin/"
cp -r "$work/rtl/units/i386-win32" "$work/rtl/units/x86_64-win64" "$prefix/units/"
# One command per architecture; -n keeps the Linux configuration file out.
for target in i386-win32:ppc386:win32 x86_64-win64:ppcx64:win64; do
    IFS=: read -r name compiler os <<<"$target"
    printf '#!/bin/sh\nexec "%s/bin/%s" -n -T%s -Fu"%s/units/%s" "$@"\n' \
        "$prefix" "$compiler" "$os" "$prefix" "$name" >"$prefix/bin/fpc-$name"
    chmod +x "$prefix/bin/fpc-$name"
done
echo "fpc-source $source_version, fp-compiler $compiler_version" >"$prefix/version.txt"
echo "build-fpc-windows: built in $(( $(date +%s) - started )) s" >&2
touch "$prefix/.complete"
echo "$prefix"
