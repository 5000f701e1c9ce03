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
case $shell in
    bash | bash-completion) require bash ;;
    zsh) require zsh tmux ;;
    fish) require fish ;;
    *) fail "unknown shell $shell" ;;
esac
[[ $shell == bash-completion && ! -r /usr/share/bash-completion/bash_completion ]] &&
    missing "the bash-completion package"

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

bash_candidates() {
    local loader=""
    [[ $shell == bash-completion ]] && loader="source /usr/share/bash-completion/bash_completion"
    "${shell_env[@]}" bash --norc --noprofile -c "$loader
        source '$prefix/share/bash-completion/completions/emojifind'
        COMP_LINE=\$1; COMP_POINT=\${#1}; read -r -a COMP_WORDS <<<\"\$1\"
        [[ \$1 == *' ' ]] && COMP_WORDS+=('')
        COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
        \$(complete -p emojifind | sed 's/.*-F \\([^ ]*\\).*/\\1/') emojifind
        printf '%s\\n' \"\${COMPREPLY[@]}\"" _ "$1" | grep -v '^$' | sort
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
    tm send-keys -l "$1"
    tm send-keys Tab
    sleep 1
    local screen
    screen=$(tm capture-pane -p)
    clear_line
    # A listing below the line, its descriptions after " -- " left out, or
    # else the one candidate the line was completed with.
    local listed
    listed=$(grep -v '^READY>' <<<"$screen" | sed 's/ -- .*//' | tr -s ' ' '\n' | grep -v '^$' | sort -u)
    if [[ -n $listed ]]; then
        printf '%s\n' "$listed"
    else
        local line
        line=$(grep '^READY>' <<<"$screen" | tail -n 1)
        line=${line%"${line##*[![:space:]]}"}
        printf '%s\n' "${line##* }"
    fi
}

for ((i = 0; i < ${#cases[@]}; i += 2)); do
    typed=${cases[i]} want=${cases[i + 1]}
    case $shell in
        bash | bash-completion) got=$(bash_candidates "$typed") ;;
        fish) got=$(fish_candidates "$typed") ;;
        zsh) got=$(zsh_candidates "$typed") ;;
    esac
    # fish and zsh offer no "--".
    [[ $shell != bash* && $typed == "emojifind -" ]] && want=${want#--$'\n'}
    check "$shell: '$typed'" "$got" "$want"
done

# After "--" every word is a query word: no option, no file.
if [[ $shell == bash* ]]; then
    check "$shell: 'emojifind -- -'" "$(bash_candidates "emojifind -- -")" ""
    check "$shell: 'emojifind de'" "$(bash_candidates "emojifind de")" ""
fi
finish
