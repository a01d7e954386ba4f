#!/usr/bin/env bash
# The manual page renders without a warning and names every option of
# --help; the bash completion names them too, is installed where
# bash-completion finds it, loads, and completes the options.
set -euo pipefail
build=$1
source=$2
tool=$3
page=$source/cli/tamomakemenu.1
script=$source/cli/tamomakemenu.bash-completion
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns: $warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man -l warns: $warnings"

offered=$(sed -n '/local options="/,/"$/p' "$script" | tr -s ' "=\n' '\n')
for option in $("$tool" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    # In the page "\-\-audio", and not only as the start of "\-\-audio\-codec".
    escaped=${option//-/\\\\-}
    grep -qE -- "$escaped([^a-z\\]|\\[^-]|$)" "$page" || fail "the manual page lacks $option"
    grep -qx -- "$option" <<<"$offered" || fail "the completion lacks $option"
done

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/share/man/man1/tamomakemenu.1" ] || fail "the manual page is not installed"
man -l "$prefix/share/man/man1/tamomakemenu.1" | grep -q 'EXIT STATUS' || fail "the installed page does not render"

# bash-completion loads ours from the prefix on demand, as it does for any
# program, and it completes.
completions=$(XDG_DATA_DIRS=$prefix/share bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion tamomakemenu || exit 1
    complete -p tamomakemenu >/dev/null || exit 1
    complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE};
                       _tamomakemenu; echo "${COMPREPLY[*]}"; }
    complete_words tamomakemenu --fi
    complete_words tamomakemenu --f
    complete_words tamomakemenu --dvd n
') || fail "bash-completion does not load the installed completion"
[ "$(sed -n 1p <<<"$completions")" = "--fit" ] || fail "--fi completes to: $(sed -n 1p <<<"$completions")"
grep -qw -- '--fit' <<<"$(sed -n 2p <<<"$completions")" || fail "--f offers: $(sed -n 2p <<<"$completions")"
[ "$(sed -n 3p <<<"$completions")" = "ntsc" ] || fail "--dvd n completes to: $(sed -n 3p <<<"$completions")"
echo "manual page and completion: fine"
