#!/usr/bin/env bash
# Lets apt-get fetch Debian's source packages (FFmpeg and zlib for the Windows
# build): adds the deb-src entries of bookworm and bookworm-updates, beside the
# deb entries, once.
set -euo pipefail

list=/etc/apt/sources.list.d/tamomakemenu-sources.sources
if apt-get source --print-uris -qq zlib >/dev/null 2>&1; then
    exit 0
fi
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "enable-debian-sources: adding $list"
printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm bookworm-updates' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${as_root[@]}" tee "$list" >/dev/null
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
