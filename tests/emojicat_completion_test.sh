#!/usr/bin/env bash
# emojicat's completion in each shell, from the installed files: options,
# and file names. bash and fish are asked directly; zsh is typed into under
# tmux, since its completion runs only in a live line editor.
# Usage: emojicat_completion_test.sh SHELL PREFIX, SHELL being bash,
# bash-completion, zsh or fish.
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

shell=$1
prefix=$(cd "$2" && pwd) || fail "no $2"
require_shell "$shell"

source "$(dirname "$0")/tmux_lib.sh"
mkdir "$work/notes_dir"
# x[1] is also a pattern that matches x1.
touch "$work/notes_only.txt" "$work/-r" "$work/x1" "$work/x[1]"
cd "$work" || fail "no work directory"
set_shell_env "$prefix"

# What is typed, then the candidates, one per line, sorted. emojicat takes
# no combined short options such as -rh.
cases=(
    "emojicat --ver" "--version"
    "emojicat -" $'--\n--help\n--version\n-h\n-r'
    "emojicat -r" "-r"
    "emojicat -h" "-h"
    "emojicat notes_o" "notes_only.txt"
    "emojicat -r notes_" $'notes_dir/\nnotes_only.txt'
    "emojicat notes_only.txt notes_" $'notes_dir/\nnotes_only.txt'
    "emojicat -- -" "-r"
    "emojicat x" $'x1\nx[1]'
)

check_completions cases
finish
