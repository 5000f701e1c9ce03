#!/usr/bin/env bash
# Types into a real interactive bash, zsh or fish under tmux with the
# installed share/emoji/ file sourced: :code: expansion by its key (and by
# Space and Enter, for fish's abbreviation), the picker (emojifind in fzf),
# both in vi insert mode too and under settings a user may have, and both
# keys without the commands they need and once they are installed.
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
[[ -x $prefix/bin/emojifind ]] || missing "emojifind in $prefix/bin"
source "$(dirname "$0")/tmux_lib.sh"
helper=$prefix/share/emoji/emoji.$shell

# Sourced by a shell that edits no lines (a script), the file does nothing,
# says nothing and lets the script go on, even under errexit and nounset.
case $shell in
    bash) script="set -eu; source '$helper'; echo sourced" ;;
    zsh) script="setopt err_exit no_unset; source '$helper'; echo sourced" ;;
    fish) script="source '$helper'; and echo sourced" ;;
esac
set_shell_env "$prefix"
check "$shell: a script that sources $helper" "$("${shell_env[@]}" "$shell" -c "$script" 2>&1)" "sourced"
# Nor does it in an interactive bash that edits no lines, as Emacs's shell
# runs it; without a terminal, bash says it has no job control.
if [[ $shell == bash ]]; then
    check "bash --noediting -i that sources $helper" \
        "$("${shell_env[@]}" bash --norc --noediting -i -c "source '$helper'; echo sourced" 2>&1 |
            grep -v -e 'no job control' -e 'terminal process group')" "sourced"
    # With neither HOME nor XDG_CACHE_HOME, bash's keys have no file of their
    # own to take the programs' output through: they change nothing, and make
    # no /.cache at the root (where only root may, so that a non-root run
    # passes either way).
    root_cache_was_there=$([[ -e /.cache ]] && echo yes)
    check "bash without HOME: Alt-: changes nothing" \
        "$("${shell_env[@]}" env -u HOME bash --norc -i -c "source '$helper'
            READLINE_LINE='echo :tada:' READLINE_POINT=11; __emoji_expand; echo \"\$READLINE_LINE\"" 2>&1 |
            grep -v -e 'no job control' -e 'terminal process group')" "echo :tada:"
    [[ -n $root_cache_was_there ]] || { rmdir /.cache/emoji /.cache 2>/dev/null || true; }
fi

tada=$'\xf0\x9f\x8e\x89'       # U+1F389
thumbsdown=$'\xf0\x9f\x91\x8e' # U+1F44E
# U+1F468 U+200D U+2764 U+FE0F U+200D U+1F48B U+200D U+1F468
couplekiss_man_man=$'\xf0\x9f\x91\xa8\xe2\x80\x8d\xe2\x9d\xa4\xef\xb8\x8f\xe2\x80\x8d'$'\xf0\x9f\x92\x8b\xe2\x80\x8d\xf0\x9f\x91\xa8'

# The expansion knows the codes that emojicat converts, as emojicat writes
# them: the newer codes and the fully-qualified forms as well.
emojicat_of() {
    printf '%s' "$1" | "$prefix/bin/emojicat"
}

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
    "echo :test_tube:"           0 "$(emojicat_of :test_tube:)X"
    "echo :label:"               0 "$(emojicat_of :label:)X"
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
    [[ -n ${vi_mode-} ]] || tm send-keys C-e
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
        check "$shell$mode: '$typed', then $name, then X" "$(run_hex)" "$(hex "$want"$'\n')"
    done
}

# emojifind's first N codes for the query WORDS, as the shell would run it.
emojifind_codes() {
    local n=$1
    shift
    "${shell_env[@]}" emojifind -n "$n" -- "$@" | cut -f 2
}

# The codes fzf lists, in its order, first N only: each listed line shows
# emojifind's code between its emoji and its name. The layout is reversed
# below, so that the list reads down from the prompt.
listed_codes() {
    screen | sed -n 's/^[^:]*\(:[a-z0-9_+-]*:\).*/\1/p' | head -n "$1"
}

# pick QUERY DOWN: opens the picker after "echo ", types QUERY, waits until
# fzf lists emojifind's first three for it, moves DOWN lines and takes that
# one. Sets picked to the emoji it must have inserted (found before the pick,
# which changes the ranking).
pick() {
    local query=$1 down=$2 want_codes
    want_codes=$(emojifind_codes 3 "$query")
    picked=$("${shell_env[@]}" emojifind -n "$((down + 1))" -- "$query" | tail -n 1 | cut -f 1)
    tm send-keys -l "echo "
    tm send-keys -H 1b 3b
    wait_screen '^emoji>' || fail "$shell$mode: the picker did not open: $(screen)"
    tm send-keys -l "$query"
    local deadline=$((SECONDS + 30))
    until [[ $(listed_codes 3) == "$want_codes" ]]; do
        if ((SECONDS >= deadline)); then
            check "$shell$mode: the picker's first three for '$query'" "$(screen)" "$want_codes"
            break
        fi
        sleep 0.1
    done
    ((down)) && tm send-keys -N "$down" Down
    tm send-keys Enter
}

# The picker must hold against options that would break its parsing; the
# list reads down from the prompt (what it shows is checked, not how fzf
# draws the current line).
export FZF_DEFAULT_OPTS="--delimiter=: --nth=2 --print-query --multi --layout=reverse"
set_shell_env "$prefix"
start_shell "$shell" "$prefix" "source '$helper'"

mode=""
expand_cases Alt-: -H 1b 3a
if [[ $shell == fish ]]; then
    expand_cases Space Space
    tm send-keys -l "echo :tada:"
    tm send-keys Enter
    wait_screen "^$tada\$"
    # The line above the next prompt, once fish has drawn that prompt.
    prompt_line "" >/dev/null
    check "fish: 'echo :tada:', then Enter" "$(screen | tail -n 2 | head -n 1)" "$tada"
    clear_line
fi

# A code at the start of a line that goes on within quotes, with multibyte
# text on the line before it and after it: the line break stays. In bash,
# the picker after it shows that the shell is whole: a command substitution
# run by a key there corrupted the memory of bash 5.2's parser.
cases=($'echo \'\xc3\xa9\n:tada: \xc3\xbc\'' 3 $'\xc3\xa9\n'"${tada}X "$'\xc3\xbc')
expand_cases Alt-: -H 1b 3a

# The picker ranks by meaning: happy lists these three first (in some
# order), and a pick is recorded, so that emojifind then lists it first of
# all.
check "emojifind's first three for happy" "$(emojifind_codes 3 happy | sort | tr '\n' ' ')" \
    ":grinning: :smile: :smiley: "
pick happy 1
# Typed before fzf has gone, the X would be fzf's to read.
prompt_line "echo $picked" >/dev/null
tm send-keys -l X
check "$shell: picker, happy, Down, Enter, then X" "$(run_hex)" "$(hex "${picked}X"$'\n')"
check "$shell: the pick comes first in emojifind's list" \
    "$("${shell_env[@]}" emojifind -n 1 | cut -f 1)" "$picked"

# vi insert mode, and settings a user may have, change nothing.
case $shell in
    bash) settings=("set -o vi" "set -o emacs; IFS=\$'\\n'; set -u; shopt -s failglob") ;;
    zsh) settings=("bindkey -v" "bindkey -e; setopt ksh_arrays no_unset sh_word_split glob_subst; IFS=:") ;;
    fish) settings=("fish_vi_key_bindings") ;;
esac
vi_mode=yes
for mode in "${settings[@]}"; do
    run_line "$mode"
    mode=" ($mode)"
    cases=("echo :tada:" 0 "${tada}X")
    expand_cases Alt-: -H 1b 3a
    pick tada 0
    prompt_line "echo $picked" >/dev/null
    tm send-keys -l X
    check "$shell$mode: picker, tada, Enter, then X" "$(run_hex)" "$(hex "${picked}X"$'\n')"
done
[[ $shell == fish ]] && run_line "fish_default_key_bindings"
vi_mode=""

# Both keys give emoji the tone of EMOJI_SKIN_TONE, which emojifind applies;
# others stay as they are.
case $shell in
    fish) run_line "set -gx EMOJI_SKIN_TONE medium" ;;
    *) run_line "export EMOJI_SKIN_TONE=medium" ;;
esac
shell_env+=(EMOJI_SKIN_TONE=medium)
mode=" (EMOJI_SKIN_TONE=medium)"
thumbsup_medium=$'\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd' # U+1F44D U+1F3FD
cases=(
    "echo :+1:"  0 "${thumbsup_medium}X"
    "echo :tada:" 0 "${tada}X"
)
expand_cases Alt-: -H 1b 3a
pick "thumbs up" 0
prompt_line "echo $picked" >/dev/null
tm send-keys -l X
check "$shell$mode: picker, thumbs up, Enter, then X" "$(run_hex)" "$(hex "${picked}X"$'\n')"
mode=""

# A skin tone that emojifind does not know: the picker key shows emojifind's
# message about it, not an empty list, and leaves the line alone.
case $shell in
    fish) run_line "set -gx EMOJI_SKIN_TONE Medium" ;;
    *) run_line "export EMOJI_SKIN_TONE=Medium" ;;
esac
tm send-keys -l "echo a"
tm send-keys -H 1b 3b
tm send-keys -l X
wait_screen "^emojifind: .*'Medium'" ||
    check "$shell: the picker with EMOJI_SKIN_TONE=Medium" "$(screen)" "emojifind's message"
check "$shell: the line after the picker key with EMOJI_SKIN_TONE=Medium" \
    "$(prompt_line "echo aX")" "echo aX"
clear_line
case $shell in
    fish) run_line "set -e EMOJI_SKIN_TONE" ;;
    *) run_line "unset EMOJI_SKIN_TONE" ;;
esac

# path_without COMMAND...: a directory for PATH holding what the shell's own
# PATH holds but the COMMANDs.
path_without() {
    local dir
    dir=$(mktemp -d "$home/path.XXXX")
    ln -s /usr/bin/* "$prefix"/bin/* "$dir/" 2>/dev/null
    [[ /bin -ef /usr/bin ]] || ln -s /bin/* "$dir/" 2>/dev/null
    local command
    for command in "$@"; do
        rm -f "$dir/$command"
    done
    printf '%s' "$dir"
}

# Without a command it needs, the picker key says so and leaves the line
# alone; without emojicat, the expansion key leaves the line alone. Neither
# runs a command that is not there.
without=(
    fzf "fzf"
    emojifind "emojifind"
    "emoji emojicat emojifind fzf" "fzf and emojifind"
)
for ((i = 0; i < ${#without[@]}; i += 2)); do
    # shellcheck disable=SC2086
    dir=$(path_without ${without[i]})
    case $shell in
        fish) run_line "set PATH '$dir'" ;;
        *) run_line "PATH='$dir'" ;;
    esac
    message="emoji: the picker needs ${without[i + 1]}, which"
    message+=$([[ ${without[i + 1]} == *" and "* ]] && echo " are" || echo " is")" not installed"
    tm send-keys -l "echo a"
    tm send-keys -H 1b 3b
    tm send-keys -l X
    wait_screen "^$message\$" ||
        check "$shell: message without ${without[i]}" "$(screen)" "$message"
    check "$shell: the line after the picker key without ${without[i]}" \
        "$(prompt_line "echo aX")" "echo aX"
    clear_line
done
tm send-keys -l "echo :tada:"
tm send-keys -H 1b 3a
tm send-keys -l X
check "$shell: the line after the expansion key without emojicat" \
    "$(prompt_line "echo :tada:X")" "echo :tada:X"
clear_line

# Installed while the shell runs (fzf after the picker said it is missing),
# the commands serve both keys at once, as they do typed on the line.
ln -s "$prefix/bin/emojicat" "$prefix/bin/emojifind" "$(command -v fzf)" "$dir/"
cases=("echo :tada:" 0 "${tada}X")
expand_cases Alt-: -H 1b 3a
tm send-keys -H 1b 3b
wait_screen '^emoji>' ||
    check "$shell: the picker once fzf and emojifind are installed" "$(screen)" "fzf's prompt"
tm send-keys Escape
prompt_line "" >/dev/null
clear_line
check "$shell: commands not found" "$(commands_not_found)" ""
finish
