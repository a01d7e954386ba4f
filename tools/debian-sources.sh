# Sourced by the scripts that cross-build from Debian's source packages.
#
# tamo_source_versions SOURCE...: sets versions to SOURCE=VERSION for each,
# the version apt-get source fetches (without the epoch, which the file names
# leave out), read from the lists alone, in one question to apt (each costs a
# second or two).
tamo_source_versions() {
    local dscs dsc source version
    dscs=$(apt-get source --print-uris -qq "$@" | awk '$2 ~ /\.dsc$/ {print $2}')
    versions=()
    for source in "$@"; do
        dsc=$(grep -m 1 "^${source}_" <<<"$dscs") || { echo "$(basename "$0" .sh): no source of $source" >&2; exit 1; }
        version=${dsc#"${source}_"}
        versions+=("$source=${version%.dsc}")
    done
}

# tamo_fetch_sources WHAT SOURCE...: fetches and unpacks the sources into the
# work folder (tamo_start_build's), which it stays in, saying "WHAT: fetching
# the sources of" with the versions.
tamo_fetch_sources() {
    cd "$work"
    echo "$1: fetching the sources of ${versions[*]}"
    shift
    apt-get source -qq "$@" >/dev/null 2>&1 || apt-get source "$@"
}

# source_of SOURCE: the folder a fetched source unpacked into.
source_of() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -n 1; }
