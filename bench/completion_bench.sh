#!/usr/bin/env bash
# What one Tab costs in each shell's completion, on the word after "emoji "
# (every name a candidate): the median over repeated calls of the completion
# function, and in the same runs, interleaved, the median of the one emoji
# call each attempt makes. The difference is the function's own work.
# Usage: bench/completion_bench.sh [BUILD_DIR] [CALLS]   (default build, 200)
set -euo pipefail
export LC_ALL=C.UTF-8
root=$(CDPATH='' cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
calls=${2:-200}
[[ -x $build/emoji ]] || {
    echo "no $build/emoji: build first" >&2
    exit 1
}
work=$(mktemp -d)
socket="emoji-completion-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$build/emoji" "$work/bin/emoji"
export PATH=$work/bin:$PATH

# Reads lines "EMOJI_US FUNCTION_US CANDIDATES" and prints one table row.
report() {
    local data n
    data=$(cat)
    n=$(wc -l <<<"$data")
    median() {
        cut -d ' ' -f "$1" <<<"$data" | sort -n | sed -n "$(((n + 1) / 2))p"
    }
    local emoji_us total_us
    emoji_us=$(median 1)
    total_us=$(median 2)
    printf '%-6s %6d %10d %14d %12d %12d\n' "$1" "$n" "$(tail -n 1 <<<"$data" | cut -d ' ' -f 3)" \
        "$total_us" "$emoji_us" $((total_us - emoji_us))
}

printf '%-6s %6s %10s %14s %12s %12s\n' shell calls candidates "per Tab us" "emoji us" "own work us"

if command -v bash >/dev/null; then
    bash --noprofile --norc -c '
        source "$1"
        COMP_WORDS=(emoji "") COMP_CWORD=1 COMP_LINE="emoji " COMP_POINT=6
        for ((i = 0; i < $2; i++)); do
            t0=${EPOCHREALTIME/[.,]/}
            names=$(command emoji -completion-list)
            t1=${EPOCHREALTIME/[.,]/}
            _emoji
            t2=${EPOCHREALTIME/[.,]/}
            echo $((t1 - t0)) $((t2 - t1)) ${#COMPREPLY[@]}
        done' bench "$root/completions/emoji.bash" "$calls" | report bash
fi

if command -v fish >/dev/null; then
    # fish's time builtin reports in micros, millis or secs.
    fish --no-config -c '
        source $argv[1]
        for i in (seq $argv[2])
            time command emoji >/dev/null
            time complete -C "emoji " >/dev/null
        end
        echo candidates (complete -C "emoji " | count)' "$root/completions/emoji.fish" "$calls" 2>&1 |
        awk '/^candidates/ { candidates = $2 }
            /Executed in/ {
                us = $3 * ($4 ~ /^micro/ ? 1 : $4 ~ /^milli/ ? 1000 : 1000000)
                if (++k % 2) emoji = us; else times[k / 2] = int(emoji) " " int(us)
            }
            END { for (i = 1; i <= k / 2; i++) print times[i], candidates }' | report fish
fi

if command -v zsh >/dev/null && command -v tmux >/dev/null; then
    # A completion function only runs inside a completion, so each call is a
    # real Tab in an interactive zsh; the wrapper times _emoji and the emoji
    # call alone, then keeps the line and the screen as they were.
    cat >"$work/.zshrc" <<EOF
fpath=('$root/completions' \$fpath)
autoload -Uz compinit && compinit -u -D
zmodload zsh/datetime
autoload -Uz +X _emoji
functions -c _emoji _emoji_measured
_emoji() {
    local t0=\$EPOCHREALTIME names=\$(command emoji) t1=\$EPOCHREALTIME
    _emoji_measured "\$@"
    local t2=\$EPOCHREALTIME
    printf '%.0f %.0f %d\\n' \$(( (t1 - t0) * 1e6 )) \$(( (t2 - t1) * 1e6 )) \$compstate[nmatches] \
        >>'$work/zsh.times'
    compstate[list]=''
    compstate[insert]=''
}
PROMPT='READY> '
EOF
    : >"$work/zsh.times"
    tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 50 \
        env "ZDOTDIR=$work" "PATH=$PATH" TERM=screen LANG=C.UTF-8 zsh -i
    for _ in $(seq 300); do
        tmux -L "$socket" capture-pane -p | grep -q '^READY>' && break
        sleep 0.1
    done
    tmux -L "$socket" send-keys -l "emoji "
    for ((i = 1; i <= calls; i++)); do
        tmux -L "$socket" send-keys Tab
        for _ in $(seq 3000); do
            (($(wc -l <"$work/zsh.times") >= i)) && continue 2
            sleep 0.01
        done
        echo "zsh: no time recorded for Tab $i" >&2
        exit 1
    done
    report zsh <"$work/zsh.times"
fi
