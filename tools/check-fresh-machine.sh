#!/usr/bin/env bash
# Tries the README's two commands as a new user would on a fresh Debian 12,
# first as root, then as an ordinary user who has sudo: for each, makes a
# minimal system with debootstrap in FOLDER, clones the committed state of
# the repository this script belongs to (its HEAD) into it, and runs
# `bash tools/build-and-test.sh` and `bash tools/run-demo.sh` there with
# chroot. Each account gets a system of its own, so that each starts from
# nothing: the user's run installs the packages and adds Debian's source
# lists through sudo, and keeps the Windows FFmpeg build in their own cache.
# It prints each command's result and time, and leaves the systems
# (FOLDER/as-root, FOLDER/as-user) and the commands' logs (FOLDER/logs)
# for inspection.
#
#   bash tools/check-fresh-machine.sh [--ffmpeg-cache CACHE] FOLDER
#
# FOLDER must be new or empty, and outside the work tree. With
# --ffmpeg-cache, the Windows FFmpeg builds of CACHE (a folder such as
# /var/cache/tamomakemenu) are each system's /var/cache/tamomakemenu,
# mounted read-only, so that the check does not spend its time building them
# again; without it each system starts with no cache at all, as a new
# machine does.
#
# Needs root (it asks sudo otherwise) and the network: it downloads whole
# systems, so CI does not run it. A system gets what a new user would install
# before anything else, git and sudo; the project's own files must install
# everything else.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    exec sudo -- bash "$0" "$@"
fi

usage() {
    echo "usage: check-fresh-machine.sh [--ffmpeg-cache CACHE] FOLDER" >&2
    exit 2
}

repo=$(cd "$(dirname "$0")/.." && pwd)
ffmpeg_cache=
while [ $# -gt 0 ]; do
    case "$1" in
        --ffmpeg-cache) [ $# -ge 2 ] || usage; ffmpeg_cache=$(realpath "$2"); shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -eq 1 ] || usage
folder=$(realpath -m "$1")
logs=$folder/logs
user=tester

case "$folder/" in
    "$repo"/*) echo "check-fresh-machine: $folder is inside the work tree; give a folder outside it" >&2; exit 2 ;;
esac
if [ -n "$ffmpeg_cache" ] && [ ! -d "$ffmpeg_cache" ]; then
    echo "check-fresh-machine: no folder $ffmpeg_cache" >&2
    exit 2
fi
if [ -e "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
    echo "check-fresh-machine: $folder is not empty; give a new folder" >&2
    exit 2
fi

say() { echo "check-fresh-machine: $*"; }

# "12 min 5 s" for a number of seconds.
duration() {
    local seconds=$1
    if [ "$seconds" -ge 60 ]; then echo "$((seconds / 60)) min $((seconds % 60)) s"; else echo "$seconds s"; fi
}

# The system in use and everything mounted below it, unmounted again however
# the script ends, after the processes still running in it (a Wine server
# that lingers, a command stopped by Ctrl-C) have been ended.
root=
mounted=()
end_processes_in_root() {
    local round link pid found signal
    for round in 1 2 3 4 5; do
        found=0
        signal=-TERM
        [ "$round" -lt 5 ] || signal=-KILL
        for link in /proc/[0-9]*/root; do
            [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
            pid=${link#/proc/}
            pid=${pid%/root}
            kill "$signal" "$pid" 2>/dev/null || true
            found=1
        done
        [ "$found" -eq 1 ] || return 0
        sleep 1
    done
}
unmount_all() {
    local i
    [ ${#mounted[@]} -gt 0 ] || return 0
    end_processes_in_root
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" ||
            echo "check-fresh-machine: could not unmount ${mounted[i]}" >&2
    done
    mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in_root() {
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
as_user() {
    chroot "$root" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i HOME="/home/$user" USER="$user" \
        LOGNAME="$user" LANG=C.UTF-8 TERM=dumb PATH=/usr/local/bin:/usr/bin:/bin "$@"
}
# as WHO COMMAND: runs the shell command in WHO's home in the system.
as() {
    local who=$1
    shift
    if [ "$who" = root ]; then in_root bash -c "cd ~ && $1"; else as_user bash -c "cd ~ && $1"; fi
}

# --- A system ----------------------------------------------------------------

mkdir -p "$logs"
if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap"
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap; } \
        >"$logs/debootstrap-install.log" 2>&1 || { tail -n 20 "$logs/debootstrap-install.log" >&2; exit 1; }
fi
# The committed state, taken once for both systems.
bundle=$folder/tamomakemenu.bundle
git -c safe.directory='*' -C "$repo" bundle create "$bundle" HEAD 2>"$logs/bundle.log" ||
    { cat "$logs/bundle.log" >&2; exit 1; }
say "the project at $(git -c safe.directory='*' -C "$repo" log -1 --format='%h %s')"

# make_system WHO: a minimal Debian 12 at $root, mounted for use, with git,
# sudo, the user with the right to use it, and WHO's clone of the project.
make_system() {
    local who=$1 started=$SECONDS
    say "$who: making a minimal Debian 12 in $root (log: $logs/$who-debootstrap.log)"
    if ! debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian \
        >"$logs/$who-debootstrap.log" 2>&1; then
        tail -n 20 "$logs/$who-debootstrap.log" >&2
        exit 1
    fi
    [ -e /etc/resolv.conf ] && cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    # The host's name, as an installed system knows it (sudo looks it up).
    [ -e "$root/etc/hosts" ] ||
        printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(cat "$root/etc/hostname" 2>/dev/null || hostname)" \
            >"$root/etc/hosts"
    say "$who: debootstrap done in $(duration $((SECONDS - started)))"

    mount_in_root /proc -t proc proc
    mount_in_root /sys --rbind /sys
    mount --make-rslave "$root/sys"
    mount_in_root /dev --rbind /dev
    mount --make-rslave "$root/dev"
    mount_in_root /tmp -t tmpfs -o mode=1777 tmpfs
    if [ -n "$ffmpeg_cache" ]; then
        mount_in_root /var/cache/tamomakemenu --bind "$ffmpeg_cache"
        mount -o remount,bind,ro "$root/var/cache/tamomakemenu"
        say "$who: the Windows FFmpeg cache is $ffmpeg_cache, read-only"
    fi

    # What a new user does before the README: git, sudo, an account of their
    # own with the right to use sudo, and the project's clone.
    say "$who: installing git and sudo, adding the user $user with sudo (log: $logs/$who-setup.log)"
    {
        in_root apt-get update -qq
        in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git sudo
        in_root useradd --create-home --shell /bin/bash --groups sudo "$user"
        echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
        chmod 0440 "$root/etc/sudoers.d/$user"
        install -m 0644 "$bundle" "$root/srv/tamomakemenu.bundle"
        as "$who" "git -c advice.detachedHead=false clone -q /srv/tamomakemenu.bundle tamomakemenu"
    } >"$logs/$who-setup.log" 2>&1 || { tail -n 20 "$logs/$who-setup.log" >&2; exit 1; }
}

# --- The README's two commands -------------------------------------------------

failures=0
# run WHO COMMAND: runs the command in WHO's clone, with its time and result.
run() {
    local who=$1 command=$2 log status started=$SECONDS took
    log=$logs/$who-$(basename "${command##* }" .sh).log
    # In the background, so that a signal to this script is handled at once,
    # ending what runs in the system, rather than when the command ends.
    as "$who" "cd tamomakemenu && $command" </dev/null >"$log" 2>&1 &
    wait $! && status=0 || status=$?
    took=$(duration $((SECONDS - started)))
    if [ "$status" -eq 0 ]; then
        say "$who: $command: passed in $took"
    else
        say "$who: $command: FAILED (exit status $status) in $took; the end of $log:"
        tail -n 30 "$log" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
    # What each ctest run and the fuzzer said at its end, and where the FFmpeg
    # cache went when the system's could not be written.
    grep -E '^[0-9]+% tests passed|^Tests that did not run|^Done [0-9]+ runs|cannot be written here' "$log" |
        sed 's/^/    /' || true
    echo "    log: $log"
}

for who in root "$user"; do
    root=$folder/as-$([ "$who" = root ] && echo root || echo user)
    make_system "$who"
    run "$who" "bash tools/build-and-test.sh"
    run "$who" "bash tools/run-demo.sh"
    unmount_all
done

say "the systems stay in $folder/as-root and $folder/as-user; the logs are in $logs"
if [ "$failures" -gt 0 ]; then
    say "$failures of 4 commands failed"
    exit 1
fi
say "all 4 commands passed"
