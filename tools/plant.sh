#!/usr/bin/env bash
# Plants one small bug in a scratch copy of the tree, builds the copy
# incrementally and runs the suite on it: "caught" with the tests that failed,
# or "not caught". The work tree is never touched, and the copy is put back
# as the tree has it whatever happens, so the next plant starts clean.
#
#   tools/plant.sh [options] FILE LINE REPLACEMENT   line LINE of FILE becomes REPLACEMENT
#   tools/plant.sh [options] --patch PATCH           a patch (-p1, from the tree's top)
#
# Options:
#   -R REGEX       run only the tests ctest -R selects (the default: the whole suite)
#   --expect TEXT  refuse the plant unless line LINE holds TEXT (guards against a moved line)
#   --scratch DIR  the scratch folder (the default: one per tree under the user's cache);
#                  it keeps the copy and its build folder between runs
#
# Exit status: 0 caught, 1 not caught, 2 the plant could not be made (no such
# line, a patch that does not apply, a plant that does not build).
set -euo pipefail

usage() {
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

tree=$(cd "$(dirname "$0")/.." && pwd)
filter=""
expect=""
patch=""
scratch=""
while [ $# -gt 0 ]; do
    case "$1" in
    -R) filter=$2; shift 2 ;;
    --expect) expect=$2; shift 2 ;;
    --patch) patch=$(realpath "$2"); shift 2 ;;
    --scratch) scratch=$2; shift 2 ;;
    -h | --help) usage ;;
    --) shift; break ;;
    -*) echo "plant.sh: unknown option $1" >&2; usage ;;
    *) break ;;
    esac
done
if [ -n "$patch" ]; then
    [ $# -eq 0 ] || usage
else
    [ $# -eq 3 ] || usage
    file=$1 line=$2 replacement=$3
    case "$line" in '' | *[!0-9]*) echo "plant.sh: LINE must be a number" >&2; exit 2 ;; esac
fi

if [ -z "$scratch" ]; then
    key=$(printf '%s' "$tree" | sha1sum | cut -c1-12)
    scratch=${XDG_CACHE_HOME:-$HOME/.cache}/tamomakemenu-plant/$key
fi
copy=$scratch/tree
build=$scratch/build
mkdir -p "$copy" "$build"

# Only files whose contents differ are copied, each with a fresh time, so the
# build recompiles what changed since the last run, the plant's file among
# them. The copy holds what git sees in the tree, committed or not, ignored
# files (build folders) left out.
sync_copy() {
    local listed=$scratch/files
    git -C "$tree" ls-files -z --cached --others --exclude-standard | sort -zu >"$listed"
    while IFS= read -r -d '' name; do
        [ -f "$tree/$name" ] || continue
        if ! cmp -s "$tree/$name" "$copy/$name"; then
            mkdir -p "$(dirname "$copy/$name")"
            cp "$tree/$name" "$copy/$name"
        fi
    done <"$listed"
    # Files the tree no longer has (a plant's new file among them) go.
    (cd "$copy" && find . -type f -printf '%P\0' | sort -z) |
        comm -z -23 - "$listed" | (cd "$copy" && xargs -0 -r rm -f --)
}
restore() {
    sync_copy || echo "plant.sh: could not restore $copy; remove it before the next plant" >&2
}

sync_copy
trap restore EXIT
trap 'exit 130' INT TERM

if [ -n "$patch" ]; then
    if ! patch -s -p1 -d "$copy" --no-backup-if-mismatch -r - <"$patch"; then
        echo "plant.sh: the patch does not apply" >&2
        exit 2
    fi
    echo "planted: $(basename "$patch")"
else
    target=$copy/${file#"$tree"/}
    [ -f "$target" ] || { echo "plant.sh: no file $file in the tree" >&2; exit 2; }
    total=$(wc -l <"$target")
    if [ "$line" -lt 1 ] || [ "$line" -gt "$total" ]; then
        echo "plant.sh: $file has $total lines, no line $line" >&2
        exit 2
    fi
    original=$(sed -n "${line}p" "$target")
    if [ -n "$expect" ] && [[ "$original" != *"$expect"* ]]; then
        echo "plant.sh: line $line of $file does not hold \"$expect\": $original" >&2
        exit 2
    fi
    if [ "$original" = "$replacement" ]; then
        echo "plant.sh: the replacement is the line as it stands" >&2
        exit 2
    fi
    PLANT_LINE=$line PLANT_TEXT=$replacement awk \
        'NR == ENVIRON["PLANT_LINE"] { print ENVIRON["PLANT_TEXT"]; next } { print }' \
        "$target" >"$target.plant"
    mv "$target.plant" "$target"
    echo "planted: $file:$line"
    echo "  was: $original"
    echo "  now: $replacement"
fi

log=$scratch/last-run.log
: >"$log"
if ! { cmake -S "$copy" -B "$build" >>"$log" 2>&1 && cmake --build "$build" -j6 >>"$log" 2>&1; }; then
    grep -E 'error|Error' "$log" | head -20 >&2 || true
    echo "plant.sh: the planted copy does not build (log: $log)" >&2
    exit 2
fi

# The failures in full go to the log, for a look at what caught the plant.
args=(--test-dir "$build" -j6 --output-on-failure)
[ -n "$filter" ] && args+=(-R "$filter")
if bash "$copy/tools/run-ctest.sh" "${args[@]}" >>"$log" 2>&1; then
    echo "not caught${filter:+ (tests matching $filter)}"
    exit 1
fi
failed=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' |
    sed -E 's/^[[:space:]]+[0-9]+ - //' || true)
if [ -z "$failed" ]; then
    # The run failed without a failing test: no test matched, or one skipped.
    tail -5 "$log" >&2
    echo "plant.sh: the suite did not run as it should (log: $log)" >&2
    exit 2
fi
echo "caught by (details in $log):"
printf '%s\n' "$failed" | sed 's/^/  /'
exit 0
