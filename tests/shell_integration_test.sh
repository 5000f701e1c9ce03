#!/usr/bin/env bash
# Types into a real interactive bash, zsh or fish under tmux with the
# installed share/emoji/ file sourced: :code: expansion by its key (and by
# Space and Enter, for fish's abbreviation), and the fzf picker.
# Usage: shell_integration_test.sh SHELL PREFIX
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

shell=$1
prefix=$(cd "$2" && pwd) || fail "no directory $2"

require tmux "$shell" fzf od
case $shell in
    bash | zsh | fish) ;;
    *) fail "unknown shell $shell" ;;
esac
source "$(dirname "$0")/tmux_lib.sh"

tada=$'\xf0\x9f\x8e\x89'      # U+1F389
thumbsdown=$'\xf0\x9f\x91\x8e' # U+1F44E
# U+1F468 U+200D U+2764 U+FE0F U+200D U+1F48B U+200D U+1F468
couplekiss_man_man=$'\xf0\x9f\x91\xa8\xe2\x80\x8d\xe2\x9d\xa4\xef\xb8\x8f\xe2\x80\x8d'$'\xf0\x9f\x92\x8b\xe2\x80\x8d\xf0\x9f\x91\xa8'

# What is typed before the expansion, how many times the cursor then moves
# left, and what echo must print once "X" has been typed at the cursor.
cases=(
    "echo :tada:"                0 "${tada}X"
    "echo :couplekiss_man_man:"  0 "${couplekiss_man_man}X"
    "echo :nosuchcode:"          0 ":nosuchcode:X"
    "echo -1"                    0 "-1X"
    "echo :-1:"                  0 "${thumbsdown}X"
    "echo :octocat:"             0 ":octocat:X"
    "echo é :tada: end"          4 "é ${tada}X end"
)

# The bytes a line prints, in hex: the shells' display of joined
# sequences differs, the bytes must not.
hex() {
    printf '%s' "$1" | od -An -tx1 | tr -d ' \n'
}
suffix=" | od -An -tx1 | tr -d ' \\n' | sed 's/^/HEX:/;s/\$/:END/'"

# Runs the command line as it stands, its output piped through od, and
# tells the hex of what it printed.
run_hex() {
    tm send-keys C-e
    tm send-keys -l "$suffix"
    tm send-keys Enter
    if wait_screen 'HEX:[0-9a-f]*:END'; then
        screen | grep -o 'HEX:[0-9a-f]*:END' | tail -n 1 | sed 's/^HEX://;s/:END$//'
    else
        printf 'no output'
    fi
    clear_line
}

# expand_cases NAME KEY...: each case, expanded by the KEYs (tmux send-keys
# arguments); with Space, what echo prints gets the Space before the X.
expand_cases() {
    local name=$1 space=""
    shift
    [[ $name == Space ]] && space=" "
    local i typed want
    for ((i = 0; i < ${#cases[@]}; i += 3)); do
        typed=${cases[i]} want=${cases[i + 2]}
        tm send-keys -l "$typed"
        ((cases[i + 1])) && tm send-keys -N "${cases[i + 1]}" Left
        tm send-keys "$@"
        tm send-keys -l X
        [[ -n $space && $want == *X* ]] && want=${want/X/ X}
        check "$shell: '$typed', then $name, then X" "$(run_hex)" "$(hex "$want"$'\n')"
    done
}

# The picker must hold against options that would break its parsing.
export FZF_DEFAULT_OPTS="--delimiter=: --nth=2 --print-query"
start_shell "$shell" "$prefix" "source '$prefix/share/emoji/emoji.$shell'"

expand_cases Alt-: -H 1b 3a
if [[ $shell == fish ]]; then
    expand_cases Space Space
    tm send-keys -l "echo :tada:"
    tm send-keys Enter
    wait_screen "^$tada\$"
    check "fish: 'echo :tada:', then Enter" "$(screen | tail -n 2 | head -n 1)" "$tada"
    clear_line
fi

# The picker: open it, type tada, take the first match.
tm send-keys -l "echo "
tm send-keys -H 1b 3b
wait_screen '^emoji>' || fail "$shell: the picker did not open: $(screen)"
tm send-keys -l tada
wait_screen '^> :tada: ' || check "$shell: the picker's first match for tada" "$(screen)" "> :tada:"
tm send-keys Enter
# Typed before fzf has gone, the X would be fzf's to read.
prompt_line "echo $tada" >/dev/null
tm send-keys -l X
check "$shell: picker, tada, Enter, then X" "$(run_hex)" "$(hex "${tada}X"$'\n')"

# Without fzf the key says so and leaves the line alone.
case $shell in
    fish) tm send-keys -l "set PATH '$prefix/bin'" ;;
    *) tm send-keys -l "PATH='$prefix/bin'" ;;
esac
tm send-keys Enter
prompt_line "" >/dev/null
tm send-keys -l "echo a"
tm send-keys -H 1b 3b
tm send-keys -l X
wait_screen '^emoji: the picker needs fzf, which is not installed$' ||
    check "$shell: message without fzf" "$(screen)" "emoji: the picker needs fzf, which is not installed"
check "$shell: the line after the picker key without fzf" "$(prompt_line "echo aX")" "echo aX"
finish
