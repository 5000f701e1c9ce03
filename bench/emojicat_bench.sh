#!/usr/bin/env bash
# Whole-process benchmark of emojicat, every program on one processor (as on
# a pipe, where one reader is all there is): both directions on two texts,
# against a read/write copy loop with a page-aligned buffer over the same
# file (the floor), `cat F | emojicat` against `cat F | cat`, and the peers,
# run as black boxes on the same input. The texts: a generated git-log-like
# one, and real text written by others, the CHANGELOG files that a few npm
# packages ship (fetched with `npm pack` here, never committed), repeated to
# the same size. Every program reads the file on standard input and writes
# to /dev/null; the runs are interleaved, each binary is read again before
# each run, and the medians are reported. The visit loop is the copy loop
# that also visits each colon that a name byte follows (with -r, each byte
# that begins a character beyond ASCII right after an ASCII byte): what any
# conversion must do at the least, for scale, alone and behind cat.
# Usage: bench/emojicat_bench.sh [MEGABYTES] [ROUNDS] [PEER_ROUNDS]
set -euo pipefail
root=$(CDPATH='' cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-50}
rounds=${2:-21}
peer_rounds=${3:-3}
build=$root/build-emojicat-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/tools/deps.sh" build bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEMOJI_BENCH=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j8 >/dev/null
emojicat=$build/emojicat
cc -O2 -static -o "$work/copy_loop" "$root/bench/copy_loop.c"
cc -O2 -static -o "$work/visit_floor" "$root/bench/visit_floor.c"

# The real text: CHANGELOG files of packages that have nothing to do with
# emoji, at pinned versions.
changelogs=(gatsby@5.16.1 pnpm@12.30.1 axios@1.22.0 date-fns@4.4.0 gatsby-cli@5.16.0 ts-jest@29.4.15
    ember-cli@7.3.0)
mkdir "$work/npm"
for package in "${changelogs[@]}"; do
    (cd "$work/npm" && npm pack --silent "$package" >/dev/null 2>&1) || {
        echo "cannot fetch $package with npm pack" >&2
        exit 1
    }
done
for archive in "$work"/npm/*.tgz; do
    tar -xzOf "$archive" package/CHANGELOG.md
done >"$work/changelogs.md"
size=$((megabytes * 1000 * 1000))
: >"$work/real.txt"
while (($(wc -c <"$work/real.txt") < size)); do
    cat "$work/changelogs.md" >>"$work/real.txt"
done
truncate -s "$size" "$work/real.txt"

# Each text as it is and with its codes turned into emoji, for -r.
"$build/make_git_log" "$megabytes" >"$work/log.txt"
for text in log real; do
    "$emojicat" <"$work/$text.txt" >"$work/$text.emoji.txt"
done
cmp -s "$work/log.txt" <("$work/copy_loop" <"$work/log.txt") || {
    echo "the copy loop does not copy" >&2
    exit 1
}

# The peers, installed if possible; each converts the whole input at once.
"$root/tools/deps.sh" peers >/dev/null 2>&1 || true
npm install --silent --no-audit --no-fund --prefix "$work/node" node-emoji >/dev/null 2>&1 || true
python_emojize=(/usr/bin/python3 -c
    'import sys, emoji; sys.stdout.write(emoji.emojize(sys.stdin.read(), language="alias"))')
python_demojize=(/usr/bin/python3 -c
    'import sys, emoji; sys.stdout.write(emoji.demojize(sys.stdin.read(), language="alias"))')
node_emojify=(env "NODE_PATH=$work/node/node_modules" node -e
    "process.stdout.write(require('node-emoji').emojify(require('fs').readFileSync(0, 'utf8')))")
node_unemojify=(env "NODE_PATH=$work/node/node_modules" node -e
    "process.stdout.write(require('node-emoji').unemojify(require('fs').readFileSync(0, 'utf8')))")

# The first processor this script may run on; every program runs there.
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
pipe=(sh -c 'cat "$0" | "$@" >/dev/null')

# name, text, kind (no, yes for a peer, pipe for one behind cat), then the
# command, a word a field; the fields apart by a byte no command holds.
s=$'\x1f'
programs=()
for text in log real; do
    programs+=(
        "copy loop$s$text.txt${s}no$s$work/copy_loop"
        "visit loop$s$text.txt${s}no$s$work/visit_floor"
        "emojicat$s$text.txt${s}no$s$emojicat"
        "copy loop$s$text.emoji.txt${s}no$s$work/copy_loop"
        "visit loop -r$s$text.emoji.txt${s}no$s$work/visit_floor$s-r"
        "emojicat -r$s$text.emoji.txt${s}no$s$emojicat$s-r"
        "cat F | cat$s$text.txt${s}pipe${s}cat"
        "cat F | emojicat$s$text.txt${s}pipe$s$emojicat"
        "cat F | visit loop$s$text.txt${s}pipe$s$work/visit_floor"
    )
done
available() {
    local probe=$1
    shift
    # A peer counts as available when it runs and converts the probe.
    local out
    out=$(printf '%s\n' "$probe" | "$@" 2>/dev/null) || return 1
    [[ -n $out && $out != "$probe" ]]
}
unavailable=()
add_peer() {
    local name=$1 input=$2 probe=$3
    shift 3
    if available "$probe" "$@"; then
        local IFS=$s
        programs+=("$name$s$input${s}yes$s$*")
    else
        unavailable+=("$name")
    fi
}
for text in log real; do
    add_peer "python3-emoji emojize" "$text.txt" ":tada:" "${python_emojize[@]}"
    add_peer "python3-emoji demojize" "$text.emoji.txt" $'\U0001F389' "${python_demojize[@]}"
    add_peer "node-emoji emojify" "$text.txt" ":tada:" "${node_emojify[@]}"
    add_peer "node-emoji unemojify" "$text.emoji.txt" $'\U0001F389' "${node_unemojify[@]}"
done

key() { tr -c 'a-z0-9' _ <<<"$1|$2"; }
for ((round = 0; round < rounds; round++)); do
    for entry in "${programs[@]}"; do
        IFS=$s read -r name input kind rest <<<"$entry"
        [[ $kind == yes ]] && ((round >= peer_rounds)) && continue
        IFS=$s read -r -a command <<<"$rest"
        for word in "${command[@]}"; do
            binary=$(command -v "$word" 2>/dev/null) || continue
            if [[ -f $binary ]]; then cat "$binary" >/dev/null; fi
        done
        if [[ $kind == pipe ]]; then
            command=("${pipe[@]}" "$work/$input" "${command[@]}")
            stdin=/dev/null
        else
            stdin=$work/$input
        fi
        read -r wall rss status < <(taskset -c "$cpu" "$build/emojicat_timed" "$stdin" "${command[@]}")
        ((status == 0)) || {
            echo "$name on $input failed with status $status" >&2
            exit 1
        }
        echo "$wall $rss" >>"$work/times.$(key "$name" "$input")"
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { cut -d' ' -f"$3" "$work/times.$(key "$1" "$2")" | median; }
ran() { [[ -f $work/times.$(key "$1" "$2") ]]; }

printf 'Inputs: %s MB each of git-log-like text (log) and of the CHANGELOG.md files of %s\n' \
    "$megabytes" "${changelogs[*]}"
printf '(real), repeated; as emoji: log %s bytes, real %s bytes. One processor, %s rounds, peers %s.\n\n' \
    "$(wc -c <"$work/log.emoji.txt")" "$(wc -c <"$work/real.emoji.txt")" "$rounds" "$peer_rounds"
printf '| %-24s | %-14s | %14s | %12s | %12s |\n' program input "median wall ms" "vs floor" "peak RSS KiB"
printf '| %-24s | %-14s | %14s | %12s | %12s |\n' --- --- ---: ---: ---:
floor_of() {  # the floor of a row: the copy loop, or cat | cat for a pipe
    case $1 in
        "cat F | "*) field "cat F | cat" "$2" 1 ;;
        *) field "copy loop" "$2" 1 ;;
    esac
}
for entry in "${programs[@]}"; do
    IFS=$s read -r name input _ _ <<<"$entry"
    ran "$name" "$input" || continue  # a peer given no rounds
    wall=$(field "$name" "$input" 1)
    # A bar in a cell of a Markdown table is escaped.
    printf '| %-24s | %-14s | %14.1f | %12.2f | %12d |\n' "${name//|/\\|}" "$input" \
        "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" \
        "$(awk -v w="$wall" -v f="$(floor_of "$name" "$input")" 'BEGIN { print w / f }')" \
        "$(field "$name" "$input" 2)"
done
for name in "${unavailable[@]}"; do
    printf '| %-24s | %-14s | %14s | %12s | %12s |\n' "$name" - "not available" - -
done

echo
target() { awk -v a="$2" -v b="$3" -v limit="$4" -v op="$5" -v what="$1" 'BEGIN {
    r = a / b; ok = (op == "<=") ? r <= limit : r >= limit
    printf "%-52s %8.2f (target %s %s): %s\n", what, r, op, limit, ok ? "met" : "NOT met" }'; }
faster_peer() {  # the smaller median of the peers of one direction on one text, if any ran
    local input=$1 best="" name wall
    shift
    for name in "$@"; do
        ran "$name" "$input" || continue
        wall=$(field "$name" "$input" 1)
        [[ -z $best ]] || awk -v w="$wall" -v b="$best" 'BEGIN { exit !(w < b) }' && best=$wall
    done
    echo "$best"
}
for text in log real; do
    target "$text: emojicat / copy loop" "$(field emojicat "$text.txt" 1)" \
        "$(field "copy loop" "$text.txt" 1)" 1.5 "<="
    target "$text: emojicat -r / copy loop" "$(field "emojicat -r" "$text.emoji.txt" 1)" \
        "$(field "copy loop" "$text.emoji.txt" 1)" 1.5 "<="
    target "$text: cat F | emojicat / cat F | cat" "$(field "cat F | emojicat" "$text.txt" 1)" \
        "$(field "cat F | cat" "$text.txt" 1)" 1.15 "<="
    forward=$(faster_peer "$text.txt" "python3-emoji emojize" "node-emoji emojify")
    reverse=$(faster_peer "$text.emoji.txt" "python3-emoji demojize" "node-emoji unemojify")
    [[ -n $forward ]] && target "$text: faster forward peer / emojicat" "$forward" \
        "$(field emojicat "$text.txt" 1)" 20 ">="
    [[ -n $reverse ]] && target "$text: faster reverse peer / emojicat -r" "$reverse" \
        "$(field "emojicat -r" "$text.emoji.txt" 1)" 100 ">="
    target "$text: emojicat peak RSS MiB" "$(field emojicat "$text.txt" 2)" 1024 4 "<="
    target "$text: emojicat -r peak RSS MiB" "$(field "emojicat -r" "$text.emoji.txt" 2)" 1024 4 "<="
done
