#!/usr/bin/env bash
# emojifind's completion in each shell, from the installed files: options,
# the languages of a CLDR tree (EMOJI_CLDR_DIR, a fixture), the skin tones.
# bash and fish are asked directly; zsh is typed into under tmux, since its
# completion runs only in a live line editor.
# Usage: emojifind_completion_test.sh SHELL PREFIX, SHELL being bash,
# bash-completion, zsh or fish.
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

shell=$1
prefix=$(cd "$2" && pwd) || fail "no $2"
require_shell "$shell"

source "$(dirname "$0")/tmux_lib.sh"
cldr=$work/cldr
mkdir -p "$cldr/annotations"
touch "$cldr/annotations/"{de,de_CH,fr,root}.xml "$work/de_file"
cd "$work" || fail "no work directory"
set_shell_env "$prefix"
shell_env+=("EMOJI_CLDR_DIR=$cldr")

# What is typed, then the candidates, one per line, sorted.
cases=(
    "emojifind --ver" "--version"
    "emojifind -" $'--\n--help\n--record\n--version\n-h\n-l\n-n\n-t'
    "emojifind -l de" $'de\nde_CH'
    "emojifind -n 3 -l f" "fr"
    "emojifind -t medium-" $'medium-dark\nmedium-light'
    "emojifind -t da" "dark"
)

check_completions cases "export EMOJI_CLDR_DIR='$cldr'"

# After "--" every word is a query word: no option, no file.
bash_cases=(
    "emojifind -- -" ""
    "emojifind de" ""
)
if [[ $shell == bash* ]]; then
    check_completions bash_cases
fi

# An empty EMOJI_CLDR_DIR names no tree: emojifind reads its default one,
# and -l offers that tree's languages.
default=/usr/share/unicode/cldr/common/annotations
if [[ $shell != zsh && -d $default ]]; then
    shell_env+=("EMOJI_CLDR_DIR=")
    empty_cases=("emojifind -l fr" "$(cd "$default" && printf '%s\n' fr*.xml | sed 's/\.xml$//' | sort)")
    check_completions empty_cases
fi
finish
