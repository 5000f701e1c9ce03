#!/usr/bin/env bash
# Types into a real interactive shell under tmux, presses Tab and reads the
# line back. Usage: completion_test.sh SHELL PREFIX, where SHELL is bash,
# bash-completion, zsh or fish and PREFIX holds the installed bin/ and share/.
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

shell=$1
prefix=$2

# What is typed, then what the line must read after Tab. "Z" is typed after
# the Tab so that the space the completion adds shows on the screen.
cases=(
    "emoji thumbsd"         "emoji thumbsdown Z"
    "emoji :thumbsd"        "emoji :thumbsdown: Z"
    "emoji -a thumbsd"      "emoji -a thumbsdown Z"
    "emoji -a :thumbsd"     "emoji -a :thumbsdown: Z"
    "emoji thumbsdown -a :smile_c"  "emoji thumbsdown -a :smile_cat: Z"
    "emoji -completion-l"   "emoji -completion-list Z"
    "emoji south_georgia"   "emoji south_georgia_south_sandwich_islands Z"
    "emoji :+"              "emoji :+1: Z"
)

require tmux
case $shell in
    bash | bash-completion) require bash ;;
    zsh) require zsh ;;
    fish) require fish ;;
    *) fail "unknown shell $shell" ;;
esac
[[ $shell == bash-completion && ! -r /usr/share/bash-completion/bash_completion ]] &&
    missing "the bash-completion package"

home=$(mktemp -d)
socket="emoji-completion-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$home"' EXIT

# Nothing from the user's own set-up: an empty home, and only the
# installed files on the paths.
environment=(env -i "HOME=$home" "TERM=screen" "LANG=C.UTF-8"
    "PATH=$prefix/bin:/usr/bin:/bin" "XDG_DATA_DIRS=$prefix/share:/usr/share"
    "XDG_CONFIG_HOME=$home/config" "XDG_DATA_HOME=$home/data")
case $shell in
    bash)
        printf '%s\n' "PS1='READY> '" "source '$prefix/share/bash-completion/completions/emoji'" \
            >"$home/rc"
        start=(bash --noprofile --rcfile "$home/rc" -i)
        ;;
    bash-completion)
        # The package's loader finds completions/emoji through XDG_DATA_DIRS.
        printf '%s\n' "PS1='READY> '" "source /usr/share/bash-completion/bash_completion" \
            >"$home/rc"
        start=(bash --noprofile --rcfile "$home/rc" -i)
        ;;
    zsh)
        printf '%s\n' "PROMPT='READY> '" "fpath=('$prefix/share/zsh/vendor-completions' \$fpath)" \
            "autoload -Uz compinit && compinit -u -D" >"$home/.zshrc"
        start=(env "ZDOTDIR=$home" zsh -i)
        ;;
    fish)
        start=(fish -i -C "function fish_prompt; echo -n 'READY> '; end
            set -g fish_greeting; set -g fish_autosuggestion_enabled 0")
        ;;
esac

tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 50 "${environment[@]}" "${start[@]}"

# The line the prompt stands on, once it reads as wanted or time is up.
prompt_line() {
    local want=$1 line=""
    for _ in $(seq 150); do
        line=$(tmux -L "$socket" capture-pane -p | grep '^READY>' | tail -n 1)
        [[ -z $line ]] && line="(no prompt)" && sleep 0.1 && continue
        line=${line#READY>}
        line=${line# }
        line=${line%"${line##*[![:space:]]}"}
        [[ $line == "$want" ]] && break
        sleep 0.1
    done
    printf '%s' "$line"
}

[[ $(prompt_line "") == "" ]] || fail "$shell: no prompt came up"
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    typed=${cases[i]} want=${cases[i + 1]}
    # fish never adds a space after a completion that ends in ":".
    [[ $shell == fish ]] && want=${want/%: Z/:Z}
    tmux -L "$socket" send-keys -l "$typed"
    tmux -L "$socket" send-keys Tab
    tmux -L "$socket" send-keys -l Z
    check "$shell: typed '$typed', then Tab" "$(prompt_line "$want")" "$want"
    tmux -L "$socket" send-keys C-u
    prompt_line "" >/dev/null
done
finish
