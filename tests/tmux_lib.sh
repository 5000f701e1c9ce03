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

# bash_completion_candidates COMMAND TYPED: what COMMAND's bash completion
# file under PREFIX offers for the line TYPED, one per line, sorted, a
# directory with a slash: the function the file registers, called as
# readline would call it, in bash with the bash-completion package's loader
# when $shell is bash-completion, under the shell settings $settings. Run
# under set_shell_env PREFIX.
bash_completion_candidates() {
    local loader=""
    [[ $shell == bash-completion ]] && loader="source /usr/share/bash-completion/bash_completion"
    "${shell_env[@]}" bash --norc --noprofile -c "$loader
        source '$prefix/share/bash-completion/completions/$1'
        COMP_LINE=\$1; COMP_POINT=\${#1}; read -r -a COMP_WORDS <<<\"\$1\"
        [[ \$1 == *' ' ]] && COMP_WORDS+=('')
        COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
        completer=\$(complete -p '$1' | sed 's/.*-F \\([^ ]*\\).*/\\1/')
        ${settings-}
        \$completer '$1'
        IFS=\$' \\t\\n'; set +f +u
        for c in \"\${COMPREPLY[@]}\"; do [[ -d \$c ]] && c=\$c/; printf '%s\\n' \"\$c\"; done" _ "$2" |
        sort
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

# zsh_tab_candidates TYPED: types TYPED into the zsh that start_shell
# started, presses Tab and prints what zsh offers, one per line, sorted: the
# candidates it lists below the line, their descriptions after " -- " left
# out, or else the one word it completed the line with. Leaves the line
# and the screen empty.
zsh_tab_candidates() {
    tm send-keys -l "$1"
    prompt_line "$1" >/dev/null
    # Tab either completes the word (perhaps only adding a space, which
    # moves the cursor) or lists the candidates below the line (zsh does
    # not do both at once): the screen or the cursor changes once.
    local before screen deadline=$((SECONDS + 30))
    before=$(tm capture-pane -p \; display -p '#{cursor_x}')
    tm send-keys Tab
    until screen=$(tm capture-pane -p \; display -p '#{cursor_x}') && [[ $screen != "$before" ]]; do
        ((SECONDS < deadline)) || break
        sleep 0.1
    done
    screen=${screen%$'\n'*}
    clear_line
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

# completion_candidates TYPED: what $shell's completion offers for the line
# TYPED, one per line, sorted. bash and fish are asked directly, bash under
# the shell settings $settings; zsh is typed into, in the zsh that
# check_completions started. Run in $work under set_shell_env $prefix.
completion_candidates() {
    local word=${1##* }
    case $shell in
        bash | bash-completion) bash_completion_candidates "${1%% *}" "$1" ;;
        # Only the candidates that go on from the typed word: fish 4 also
        # lists words that merely contain it (--version for -r), which Tab
        # never inserts in place of an exact match.
        fish)
            "${shell_env[@]}" fish -c "complete -C '$1'" | cut -f1 |
                awk -v n=${#word} -v w="$word" 'substr($0, 1, n) == w' | sort
            ;;
        zsh) zsh_tab_candidates "$1" ;;
    esac
}

# check_completions CASES [ZSH_LINE...]: checks what completion_candidates
# gives for each pair of the array named CASES: what is typed, then the
# candidates, one per line, sorted. zsh, whose completion runs only in a
# live line editor, is started once, with each ZSH_LINE. bash runs the
# cases under the stock settings, then under settings a user may have,
# which must change nothing.
check_completions() {
    local -n pairs=$1
    shift
    local settings_list=("") settings i typed want
    [[ $shell == bash* ]] && settings_list+=(
        "IFS=\$'\\n'; set -u; shopt -s failglob"
        "IFS=:; set -f; shopt -s nullglob"
    )
    if [[ $shell == zsh && -z ${completion_zsh_started-} ]]; then
        start_shell zsh "$prefix" "zstyle ':completion:*' list-rows-first true" "LISTMAX=0" "$@"
        completion_zsh_started=yes
    fi
    for settings in "${settings_list[@]}"; do
        for ((i = 0; i < ${#pairs[@]}; i += 2)); do
            typed=${pairs[i]} want=${pairs[i + 1]}
            # fish and zsh offer no "--"; zsh lists names as they are typed.
            [[ $shell != bash* ]] && want=$(grep -vx -e -- <<<"$want")
            [[ $shell == zsh ]] && want=${want//'['/'\['} && want=${want//']'/'\]'}
            check "$shell${settings:+ ($settings)}: '$typed'" "$(completion_candidates "$typed")" "$want"
        done
    done
}
