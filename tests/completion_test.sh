#!/usr/bin/env bash
# Types into a real interactive shell under tmux, presses Tab and reads the
# screen back. Usage: completion_test.sh SHELL PREFIX, where SHELL is bash,
# bash-completion, zsh or fish and PREFIX holds the installed bin/ and share/.
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

shell=$1
prefix=$(cd "$2" && pwd) || fail "no directory $2"

require tmux
case $shell in
    bash | bash-completion) require bash ;;
    zsh) require zsh ;;
    fish) require fish ;;
    *) fail "unknown shell $shell" ;;
esac
[[ $shell == bash-completion && ! -r /usr/share/bash-completion/bash_completion ]] &&
    missing "the bash-completion package"

source "$(dirname "$0")/tmux_lib.sh"

# What is typed, how many times the cursor then moves left, and what the
# line must read after Tab. At the end of the line, "Z" is typed after the
# Tab so that the space the completion adds shows on the screen. Inside the
# line, only the word up to the cursor is completed; the shells differ in
# the spaces around the cursor then, which are left out of the comparison.
# The shell runs in a directory holding files whose names match, which must
# never be offered.
cases=(
    "emoji thumbsd"         0 "emoji thumbsdown Z"
    "emoji :thumbsd"        0 "emoji :thumbsdown: Z"
    "emoji :smile:"         0 "emoji :smile: Z"
    "emoji -a thumbsd"      0 "emoji -a thumbsdown Z"
    "emoji -a :thumbsd"     0 "emoji -a :thumbsdown: Z"
    "emoji thumbsdown -a :smile_c"  0 "emoji thumbsdown -a :smile_cat: Z"
    "emoji -a"              0 "emoji -a Z"
    "emoji -completion-l"   0 "emoji -completion-list Z"
    "emoji south_georgia"   0 "emoji south_georgia_south_sandwich_islands Z"
    "emoji :+"              0 "emoji :+1: Z"
    "emoji :-"              0 "emoji :-1: Z"
    "emoji ::"              0 "emoji ::Z"
    "emoji thumbsd -a"      3 "emoji thumbsdown -a"
    "emoji :thumbsd -a"     3 "emoji :thumbsdown: -a"
)
touch "$work/thumbsdown.txt" "$work/:smile:.txt"

# Lines of a menu, as extended regular expressions: what is typed, then what
# some line on the screen must match once Tab has been pressed.
smile=$'\xf0\x9f\x98\x84'   # U+1F604
runner=$'\xf0\x9f\x8f\x83'  # U+1F3C3
case $shell in
    zsh)
        menus=(
            "emoji smi"     "^smile +-- $smile\$"
            "emoji :smi"    "^:smile: +-- $smile\$"
            "emoji runn"    "^(running|running_man|runner)( +(running|running_man|runner)){2} +-- $runner\$"
            "emoji rage"    "^(rage[1-4] +){4}-- image\$"
        )
        ;;
    fish)
        menus=(
            "emoji smi"     "(^| )smile +\($smile\)"
            "emoji :smi"    "(^| ):smile: +\($smile\)"
            "emoji rage"    "(^| )rage1 +\(image\)"
        )
        ;;
    *) menus=() ;;
esac

start_shell "$shell" "$prefix" \
    "$([[ $shell == bash ]] && echo "source '$prefix/share/bash-completion/completions/emoji'")"

# run_cases SETTINGS: types each case, the shell's SETTINGS in force.
run_cases() {
    local i typed want left
    for ((i = 0; i < ${#cases[@]}; i += 3)); do
        typed=${cases[i]} left=${cases[i + 1]} want=${cases[i + 2]}
        # fish adds no space after a completion that ends in ":" (unless the
        # word was complete already), and matches "::" loosely against every
        # code.
        if [[ $shell == fish ]]; then
            [[ $typed == "emoji ::" ]] && continue
            [[ $want == "$typed Z" ]] || want=${want/%: Z/:Z}
        fi
        tm send-keys -l "$typed"
        ((left)) && tm send-keys -N "$left" Left
        tm send-keys Tab
        if ((left)); then
            check "$shell$1: typed '$typed', $left left, then Tab" \
                "$(prompt_line "$want" squeezed)" "$want"
        else
            tm send-keys -l Z
            check "$shell$1: typed '$typed', then Tab" "$(prompt_line "$want")" "$want"
        fi
        clear_line
    done
}
run_cases ""

# Settings a user may have change nothing.
case $shell in
    bash*) settings=("IFS=\$'\\n'; set -u; shopt -s failglob" "IFS=:; set -f; shopt -s nullglob") ;;
    zsh) settings=("setopt ksh_arrays no_unset sh_word_split glob_subst no_glob; IFS=:") ;;
    *) settings=() ;;
esac
for setting in "${settings[@]}"; do
    run_line "$setting"
    run_cases " ($setting)"
done

for ((i = 0; i < ${#menus[@]}; i += 2)); do
    typed=${menus[i]} want=${menus[i + 1]}
    tm send-keys -l "$typed"
    tm send-keys Tab
    if wait_screen "$want"; then
        check "$shell: menu for '$typed'" "shown" "shown"
    else
        check "$shell: menu for '$typed' has a line matching $want" "$(screen)" "(such a line)"
    fi
    clear_line
done

# fish lists what it would offer: the exact candidates for a few words.
if [[ $shell == fish ]]; then
    candidates() {
        (cd "$work" && "${shell_env[@]}" fish -c "complete -C '$1'" | cut -f 1 | sort | tr '\n' ' ')
    }
    check "fish: candidates for 'emoji -'" "$(candidates 'emoji -')" "-1 -a -completion-list "
    check "fish: candidates for 'emoji thumbsdown'" "$(candidates 'emoji thumbsdown')" "thumbsdown "
    check "fish: candidates for 'emoji :smile:'" "$(candidates 'emoji :smile:')" ":smile: "
    check "fish: no '::' among the candidates for 'emoji ::'" \
        "$(candidates 'emoji ::' | tr ' ' '\n' | grep -cx '::')" "0"
fi

# zsh: what _emoji hands to compadd for the word WORD, its completion
# builtins replaced by functions that print the candidates.
zsh_offers() {
    "${shell_env[@]}" zsh -f -c '
        _describe() { : }
        _description() { : }
        compadd() {
            local arrays=
            while (( $# )); do
                case $1 in
                    -d | -J | -X) shift ;;
                    -a) arrays=yes ;;
                    -*) ;;
                    *) if [[ -n $arrays ]]; then print -rl -- ${(P)1}; else print -r -- $1; fi ;;
                esac
                shift
            done
        }
        PREFIX=$1 COLUMNS=80
        functions[_emoji]=$(<$2)
        _emoji' _ "$1" "$prefix/share/zsh/vendor-completions/_emoji" | sort
}
# The word is taken as typed: a backslash is no escape ("\x2b" is not "+"),
# so no code begins with "\x2b1", as with ";".
if [[ $shell == zsh ]]; then
    check "zsh: candidates for the word '\x2b1' as for ';'" \
        "$(zsh_offers '\x2b1' | wc -l)" "$(zsh_offers ';' | wc -l)"
fi

# Without emoji on PATH, Tab completes nothing and writes nothing. The
# system's commands stay (zsh's completion needs awk), but not an emoji that
# a package may have put beside them.
without_emoji=$home/path-without-emoji
mkdir "$without_emoji"
ln -s /usr/bin/* "$without_emoji/"
[[ /bin -ef /usr/bin ]] || ln -s /bin/* "$without_emoji/" 2>/dev/null
rm -f "$without_emoji/emoji"
case $shell in
    fish) run_line "set PATH $without_emoji" ;;
    *) run_line "PATH=$without_emoji" ;;
esac
tm send-keys -l "emoji thumbsd"
tm send-keys Tab
tm send-keys -l Z
prompt_line "emoji thumbsdZ" >/dev/null
check "$shell: the screen after Tab without emoji on PATH" "$(screen)" "READY> emoji thumbsdZ"
check "$shell: commands not found after Tab without emoji on PATH" \
    "$(commands_not_found)" ""
finish
