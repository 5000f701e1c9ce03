#!/usr/bin/env bash
# Whole-process benchmark of emojicat on a generated git-log-like text: both
# directions, given several processors or one, against a plain C read/write
# copy loop over the same file (the floor) and against the peers, run as
# black boxes on the same input. Every program reads the file on standard
# input and writes to /dev/null; the runs are interleaved, each program's
# binary is read again before each run, and the medians are reported.
# Usage: bench/emojicat_bench.sh [MEGABYTES] [ROUNDS] [PEER_ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-50}
rounds=${2:-31}
peer_rounds=${3:-5}
build=$root/build-emojicat-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/tools/deps.sh" build bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEMOJI_BENCH=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j >/dev/null
emojicat=$build/emojicat
cc -O2 -static -o "$work/copy_loop" "$root/bench/copy_loop.c"

# The text, and the same text with its codes turned into emoji.
"$build/make_git_log" "$megabytes" >"$work/codes.txt"
"$emojicat" <"$work/codes.txt" >"$work/emoji.txt"
cmp -s "$work/codes.txt" <("$work/copy_loop" <"$work/codes.txt") || {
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

# The first processor this script may run on.
one_processor=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
# name|input|peer or not|the command, one word per field after the third.
programs=(
    "copy loop|codes.txt|no|$work/copy_loop"
    "emojicat|codes.txt|no|$emojicat"
    "copy loop (emoji text)|emoji.txt|no|$work/copy_loop"
    "emojicat -r|emoji.txt|no|$emojicat|-r"
    # Given one processor, emojicat reads in one thread, as it reads a pipe.
    "emojicat, one processor|codes.txt|no|taskset|-c|$one_processor|$emojicat"
    "emojicat -r, one processor|emoji.txt|no|taskset|-c|$one_processor|$emojicat|-r"
)
available() {
    local input=$1
    shift
    # A peer counts as available when it runs and converts something.
    head -c 100000 "$work/$input" >"$work/sample"
    local out
    out=$("$@" <"$work/sample" 2>/dev/null | md5sum) || return 1
    [[ $out != "$(md5sum <"$work/sample")" ]]
}
add_peer() {
    local name=$1 input=$2
    shift 2
    if available "$input" "$@"; then
        local IFS='|'
        programs+=("$name|$input|yes|$*")
    else
        unavailable+=("$name")
    fi
}
unavailable=()
add_peer "python3-emoji emojize" codes.txt "${python_emojize[@]}"
add_peer "python3-emoji demojize" emoji.txt "${python_demojize[@]}"
add_peer "node-emoji emojify" codes.txt "${node_emojify[@]}"
add_peer "node-emoji unemojify" emoji.txt "${node_unemojify[@]}"

for ((round = 0; round < rounds; round++)); do
    for entry in "${programs[@]}"; do
        IFS='|' read -r name input peer rest <<<"$entry"
        [[ $peer == yes ]] && ((round >= peer_rounds)) && continue
        IFS='|' read -r -a command <<<"$rest"
        for word in "${command[@]}"; do
            binary=$(command -v "$word" 2>/dev/null) || continue
            if [[ -f $binary ]]; then cat "$binary" >/dev/null; fi
        done
        read -r wall rss status < <("$build/emojicat_timed" "$work/$input" "${command[@]}")
        ((status == 0)) || {
            echo "$name failed with status $status" >&2
            exit 1
        }
        echo "$wall $rss" >>"$work/times.$(tr -c 'a-z0-9' _ <<<"$name")"
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { cut -d' ' -f"$2" "$work/times.$(tr -c 'a-z0-9' _ <<<"$1")" | median; }

copy_codes=$(field "copy loop" 1)
copy_emoji=$(field "copy loop (emoji text)" 1)
cat_codes=$(field emojicat 1)
cat_emoji=$(field "emojicat -r" 1)
printf 'Input: %s MB of git-log-like text (%s bytes), %s as emoji; %s rounds, peers %s.\n\n' \
    "$megabytes" "$(wc -c <"$work/codes.txt")" "$(wc -c <"$work/emoji.txt")" "$rounds" "$peer_rounds"
printf '| %-26s | %14s | %13s | %13s |\n' program "median wall ms" "vs copy loop" "peak RSS KiB"
printf '| %-26s | %14s | %13s | %13s |\n' --- ---: ---: ---:
for entry in "${programs[@]}"; do
    IFS='|' read -r name input _ _ <<<"$entry"
    [[ -f $work/times.$(tr -c 'a-z0-9' _ <<<"$name") ]] || continue  # a peer given no rounds
    floor=$([[ $input == codes.txt ]] && echo "$copy_codes" || echo "$copy_emoji")
    wall=$(field "$name" 1)
    printf '| %-26s | %14.1f | %13.2f | %13d |\n' "$name" "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" \
        "$(awk -v w="$wall" -v f="$floor" 'BEGIN { print w / f }')" "$(field "$name" 2)"
done
for name in "${unavailable[@]}"; do printf '| %-26s | %14s | %13s | %13s |\n' "$name" "not available" - -; done

echo
faster_peer() {  # the smaller median of the two peers of one direction, if any ran
    local best=""
    for name in "$@"; do
        [[ -f $work/times.$(tr -c 'a-z0-9' _ <<<"$name") ]] || continue
        local wall
        wall=$(field "$name" 1)
        [[ -z $best ]] || awk -v w="$wall" -v b="$best" 'BEGIN { exit !(w < b) }' && best=$wall
    done
    echo "$best"
}
peer_forward=$(faster_peer "python3-emoji emojize" "node-emoji emojify")
peer_reverse=$(faster_peer "python3-emoji demojize" "node-emoji unemojify")
target() { awk -v a="$2" -v b="$3" -v limit="$4" -v op="$5" -v what="$1" 'BEGIN {
    r = a / b; ok = (op == "<=") ? r <= limit : r >= limit
    printf "%-44s %8.2f (target %s %s): %s\n", what, r, op, limit, ok ? "met" : "NOT met" }'; }
target "emojicat / copy loop" "$cat_codes" "$copy_codes" 4 "<="
target "emojicat -r / copy loop" "$cat_emoji" "$copy_emoji" 8 "<="
[[ -n $peer_forward ]] && target "faster forward peer / emojicat" "$peer_forward" "$cat_codes" 20 ">="
[[ -n $peer_reverse ]] && target "faster reverse peer / emojicat -r" "$peer_reverse" "$cat_emoji" 100 ">="
target "emojicat peak RSS MiB" "$(field emojicat 2)" 1024 4 "<="
target "emojicat -r peak RSS MiB" "$(field "emojicat -r" 2)" 1024 4 "<="
