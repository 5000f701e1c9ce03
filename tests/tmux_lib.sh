# Drives a real interactive shell under tmux: a private tmux server, an
# empty home, the shell's stock configuration with the prompt "READY> ".
# Source after test_lib.sh.

# The shells' terminal and the test's own comparisons read UTF-8.
export LC_ALL=C.UTF-8

tmux_socket="emoji-test-$$"
home=$(mktemp -d)
work=$home/work
mkdir -p "$work"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null; rm -rf "$home"' EXIT

tm() {
    tmux -L "$tmux_socket" "$@"
}

# set_shell_env PREFIX: sets shell_env to the env(1) command line that the
# shells run under, PREFIX's bin/ and share/ on the paths, so that a test can
# run other commands the same way.
set_shell_env() {
    local prefix=$1
    shell_env=(env -i "HOME=$home" "TERM=screen" "LANG=C.UTF-8"
        "PATH=$prefix/bin:/usr/bin:/bin" "XDG_DATA_DIRS=$prefix/share:/usr/share"
        "XDG_CONFIG_HOME=$home/config" "XDG_DATA_HOME=$home/data"
        "FZF_DEFAULT_OPTS=${FZF_DEFAULT_OPTS-}")
}

# start_shell SHELL PREFIX [LINE...]: starts SHELL (bash, bash-completion,
# zsh or fish) in $work, under set_shell_env PREFIX, with each LINE, in that
# shell's language, run at the end of its start-up. Waits for the first
# prompt. The shell's command-not-found handler notes each call, for
# commands_not_found.
start_shell() {
    local shell=$1 prefix=$2
    shift 2
    set_shell_env "$prefix"
    local start handler="{ echo \"\$1\" >>'$home/not-found'; return 127; }"
    case $shell in
        bash)
            printf '%s\n' "PS1='READY> '" "unset HISTFILE" \
                "command_not_found_handle() $handler" "$@" >"$home/rc"
            start=(bash --noprofile --rcfile "$home/rc" -i)
            ;;
        bash-completion)
            # The package's loader finds completions/emoji through XDG_DATA_DIRS.
            printf '%s\n' "PS1='READY> '" "unset HISTFILE" \
                "source /usr/share/bash-completion/bash_completion" \
                "command_not_found_handle() $handler" "$@" >"$home/rc"
            start=(bash --noprofile --rcfile "$home/rc" -i)
            ;;
        zsh)
            # The completion's directory depends on the prefix.
            printf '%s\n' "PROMPT='READY> '" \
                "fpath=('$prefix/share/zsh/vendor-completions' '$prefix/share/zsh/site-functions' \$fpath)" \
                "autoload -Uz compinit && compinit -u -D" \
                "command_not_found_handler() $handler" "$@" >"$home/.zshrc"
            start=(env "ZDOTDIR=$home" zsh -i)
            ;;
        fish)
            mkdir -p "$home/config/fish"
            printf '%s\n' "function fish_prompt; echo -n 'READY> '; end" \
                "function fish_mode_prompt; end" \
                "set -g fish_greeting" "set -g fish_autosuggestion_enabled 0" \
                "set -g fish_history ''" \
                "function fish_command_not_found; echo \$argv[1] >>'$home/not-found'; end" \
                "$@" >"$home/config/fish/config.fish"
            start=(fish -i)
            ;;
        *) fail "unknown shell $shell" ;;
    esac
    tm -f /dev/null new-session -d -x 200 -y 50 -c "$work" "${shell_env[@]}" "${start[@]}"
    [[ $(prompt_line "") == "" ]] || fail "$shell: no prompt came up"
}

# The commands that the shell found not to be there, one per line.
commands_not_found() {
    cat "$home/not-found" 2>/dev/null
}

# The screen, without its blank lines.
screen() {
    tm capture-pane -p | grep -v '^[[:space:]]*$'
}

# Waits until some line of the screen matches the extended regular
# expression, for at most 30 seconds (the machine may be busy).
wait_screen() {
    local deadline=$((SECONDS + 30))
    until screen | grep -Eq -- "$1"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The line the prompt stands on, once it reads as wanted or time is up.
# With "squeezed" as a second argument, each run of spaces counts as one.
prompt_line() {
    local want=$1 line="" deadline=$((SECONDS + 30))
    while :; do
        line=$(tm capture-pane -p | grep '^READY>' | tail -n 1)
        if [[ -z $line ]]; then
            line="(no prompt)"
        else
            line=${line#READY>}
            line=${line# }
            line=${line%"${line##*[![:space:]]}"}
            [[ ${2-} == squeezed ]] && line=$(tr -s ' ' <<<"$line")
        fi
        [[ $line == "$want" ]] && break
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    printf '%s' "$line"
}

# Waits until the screen holds nothing but an empty command line.
wait_empty_screen() {
    local deadline=$((SECONDS + 30))
    until [[ $(screen) =~ ^READY\>[[:space:]]*$ ]]; do
        ((SECONDS < deadline)) || fail "the screen did not clear: $(screen)"
        sleep 0.1
    done
}

# Empties the command line and the screen. With vi_mode set, where the
# keys differ from shell to shell, the line must be empty already: the
# command clear clears the screen.
clear_line() {
    if [[ -n ${vi_mode-} ]]; then
        tm send-keys -l clear
        tm send-keys Enter
    else
        tm send-keys C-e C-u C-l
    fi
    wait_empty_screen
}

# Runs a command line, then clears the screen.
run_line() {
    tm send-keys -l "$1"
    tm send-keys Enter
    clear_line
}
