# Sourced by the scripts that keep slow builds in a cache outside the work
# tree. tamo_cache_folder BUILD prints the cache folder for BUILD (its path
# below the cache, such as ffmpeg-windows/NAME): TAMOMAKEMENU_CACHE where it
# is set; else /var/cache/tamomakemenu where BUILD is complete there or this
# user may write there (making the folder where it is missing); else, for an
# ordinary user where root has not made that folder for them, the user's
# own, $XDG_CACHE_HOME/tamomakemenu or ~/.cache/tamomakemenu.
tamo_cache_folder() {
    local build=$1 system=/var/cache/tamomakemenu user_cache_home
    if [ -n "${TAMOMAKEMENU_CACHE:-}" ]; then
        echo "$TAMOMAKEMENU_CACHE"
        return
    fi
    if [ -f "$system/$build/.complete" ] ||
        { mkdir -p "$system/${build%%/*}" 2>/dev/null && [ -w "$system" ] && [ -w "$system/${build%%/*}" ]; }; then
        echo "$system"
        return
    fi
    user_cache_home=${XDG_CACHE_HOME:-}
    [[ $user_cache_home == /* ]] || user_cache_home=$HOME/.cache
    echo "$(basename "$0" .sh): $system cannot be written here; the cache is $user_cache_home/tamomakemenu" >&2
    echo "$user_cache_home/tamomakemenu"
}

# tamo_reuse_cached BUILD WHAT: sets cache_root (tamo_cache_folder's answer
# for BUILD) and prefix (BUILD's folder in it). Where BUILD is complete
# there, it says "WHAT: cached", prints the prefix as the last line and ends
# the script that sourced it.
tamo_reuse_cached() {
    cache_root=$(tamo_cache_folder "$1")
    prefix="$cache_root/$1"
    if [ -f "$prefix/.complete" ]; then
        echo "$2: cached"
        echo "$prefix"
        exit 0
    fi
}

# tamo_start_build WORK: a new, empty work folder WORK (removed however the
# script ends) for the build of prefix, which starts empty too; the build's
# start time in started.
tamo_start_build() {
    work=$1
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    trap 'rm -rf "$work"' EXIT
    started=$(date +%s)
}
