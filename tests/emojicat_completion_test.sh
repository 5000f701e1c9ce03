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

# Candidates from bash: the function the file registers, called as
# readline would call it, under the shell settings SETTINGS.
bash_candidates() {
    bash_completion_candidates emojicat "$1"
}

# Only the candidates that go on from the typed word: fish 4 also lists
# words that merely contain it (--version for -r), which Tab never inserts
# in place of an exact match.
fish_candidates() {
    local word=${1##* }
    "${shell_env[@]}" fish -c \
        "complete -C '$1'" | cut -f1 | awk -v n=${#word} -v w="$word" 'substr($0, 1, n) == w' | sort
}

zsh_started=""
zsh_candidates() {
    if [[ -z $zsh_started ]]; then
        start_shell zsh "$prefix" "zstyle ':completion:*' list-rows-first true" "LISTMAX=0"
        zsh_started=yes
    fi
    zsh_tab_candidates "$1"
}

# bash runs the cases under the stock settings, then under settings a user
# may have, which must change nothing.
settings_list=("")
[[ $shell == bash* ]] && settings_list+=(
    "IFS=\$'\\n'; set -u; shopt -s failglob"
    "IFS=:; set -f; shopt -s nullglob"
)
for settings in "${settings_list[@]}"; do
    for ((i = 0; i < ${#cases[@]}; i += 2)); do
        typed=${cases[i]} want=${cases[i + 1]}
        case $shell in
            bash | bash-completion) got=$(bash_candidates "$typed") ;;
            fish) got=$(fish_candidates "$typed") ;;
            zsh) got=$(zsh_candidates "$typed") ;;
        esac
        # fish and zsh offer no "--"; zsh lists names as they are typed.
        [[ $shell != bash* && $typed == "emojicat -" ]] && want=$'--help\n--version\n-h\n-r'
        [[ $shell == zsh ]] && want=${want//'['/'\['} && want=${want//']'/'\]'}
        check "$shell${settings:+ ($settings)}: '$typed'" "$got" "$want"
    done
done
finish
