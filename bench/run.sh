#!/usr/bin/env bash
# Whole-process benchmark: emoji against floor programs that make the same
# writes from constant data (static C, nothing else), then the peers a user
# might reach for, then the in-process micro-benchmarks.
# Usage: bench/run.sh [PAIRS]   (default 400 pairs per case)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-400}
peer_pairs=30
build=$root/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tools/deps.sh" build bench

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEMOJI_BENCH=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j >/dev/null
emoji=$build/emoji

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' || true
}

printf '%-36s %14s %16s %16s %12s\n' case "wall/floor" "median wall us" "floor wall us" "instr/floor"

# name, then the arguments
cases=("emoji smile|smile" "emoji (usage listing)|" "emoji -completion-list|-completion-list")
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    floor=$work/floor_$(tr -c 'a-z' _ <<<"$name")
    "$build/bench/make_floor" "${args[@]}" >"$floor.c"
    cc -O2 -static -o "$floor" "$floor.c"
    if ! cmp -s <("$floor") <("$emoji" "${args[@]}"); then
        echo "floor for '$name' writes other bytes than emoji" >&2
        exit 1
    fi
    read -r floor_us emoji_us ratio < <("$build/bench/process_bench" "$pairs" "$floor" --vs "$emoji" "${args[@]}")
    floor_instr=$(instructions "$floor")
    emoji_instr=$(instructions "$emoji" "${args[@]}")
    instr_ratio=$(awk -v a="$emoji_instr" -v b="$floor_instr" 'BEGIN { printf "%.2f", a / b }')
    printf '%-36s %14s %16s %16s %12s\n' "$name" "$ratio" "$emoji_us" "$floor_us" "$instr_ratio"
    [[ $name == "emoji smile" ]] && smile_floor=$floor
done

peer() {
    local name=$1
    shift
    if ! "$@" >/dev/null 2>&1; then
        printf '%-36s %14s\n' "$name" "not available"
        return
    fi
    read -r floor_us peer_us ratio < <("$build/bench/process_bench" "$peer_pairs" "$smile_floor" --vs "$@")
    printf '%-36s %14s %16s %16s %12s\n' "$name" "$ratio" "$peer_us" "$floor_us" "-"
}

# Peers, as black boxes on the same lookup. Installing them is best effort.
if ! /usr/bin/python3 -c 'import emoji' 2>/dev/null && [[ $(id -u) == 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-emoji >/dev/null 2>&1 || true
fi
peer "python3-emoji (Debian)" /usr/bin/python3 -c \
    'import emoji; print(emoji.emojize(":smile:", language="alias"))'
npm install --silent --no-audit --no-fund --prefix "$work/node" node-emoji >/dev/null 2>&1 || true
peer "node-emoji (npm)" env NODE_PATH="$work/node/node_modules" node -e \
    "console.log(require('node-emoji').get('smile'))"

echo
"$build/bench/emoji_micro_bench" --benchmark_min_time=0.2
