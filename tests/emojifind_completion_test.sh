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

# Candidates from bash, under the shell settings $settings.
bash_candidates() {
    bash_completion_candidates emojifind "$1"
}

fish_candidates() {
    "${shell_env[@]}" fish -c "complete -C '$1'" | cut -f1 | sort
}

zsh_started=""
zsh_candidates() {
    if [[ -z $zsh_started ]]; then
        start_shell zsh "$prefix" "zstyle ':completion:*' list-rows-first true" "LISTMAX=0" \
            "export EMOJI_CLDR_DIR='$cldr'"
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
        # fish and zsh offer no "--".
        [[ $shell != bash* && $typed == "emojifind -" ]] && want=${want#--$'\n'}
        check "$shell${settings:+ ($settings)}: '$typed'" "$got" "$want"
    done

    # After "--" every word is a query word: no option, no file.
    if [[ $shell == bash* ]]; then
        check "$shell${settings:+ ($settings)}: 'emojifind -- -'" "$(bash_candidates "emojifind -- -")" ""
        check "$shell${settings:+ ($settings)}: 'emojifind de'" "$(bash_candidates "emojifind de")" ""
    fi
done
finish
