#!/usr/bin/env bash
# Whole-process benchmark: emoji against two floor programs that make the
# same writes from constant data (one with no C library at all, one static
# glibc C), then the peers a user might reach for, then the in-process
# micro-benchmarks. Every binary is dropped from the page cache and read
# back before it is timed; the programs run interleaved, round by round.
# Usage: bench/run.sh [ROUNDS]   (default 400 rounds per case)
set -euo pipefail
root=$(CDPATH='' cd "$(dirname "$0")/.." && pwd)
rounds=${1:-400}
peer_rounds=30
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/bench_lib.sh"

build_emoji "$bench_build"
emoji=$bench_build/emoji

row case "emoji / libc-free floor" "emoji / glibc floor" "glibc floor / libc-free floor" \
    "wall us: libc-free floor, glibc floor, emoji" "page faults: same order" \
    "instructions: libc-free floor, emoji"
row --- --- --- --- --- --- ---
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    floor=$(make_floors "$name" "${args[@]}")
    same_run "$floor.nolibc" "$emoji" "${args[@]}"
    same_run "$floor.glibc" "$emoji" "${args[@]}"
    {
        read -r nolibc_us nolibc_faults _
        read -r glibc_us glibc_faults glibc_vs_nolibc _
        read -r emoji_us emoji_faults emoji_vs_nolibc emoji_vs_glibc _
    } < <("$bench_build/process_bench" "$rounds" "$floor.nolibc" --vs "$floor.glibc" \
        --vs "$emoji" "${args[@]}")
    row "$name" "$emoji_vs_nolibc" "$emoji_vs_glibc" "$glibc_vs_nolibc" \
        "$nolibc_us, $glibc_us, $emoji_us" "$nolibc_faults, $glibc_faults, $emoji_faults" \
        "$(instructions "$floor.nolibc"), $(instructions "$emoji" "${args[@]}")"
    [[ $name == "emoji smile" ]] && smile_floor=$floor.nolibc
done

peer() {
    local name=$1
    shift
    if ! "$@" >/dev/null 2>&1; then
        row "$name" "not available" - - - - -
        return
    fi
    {
        read -r floor_us _
        read -r peer_us peer_faults peer_vs_floor _
    } < <("$bench_build/process_bench" "$peer_rounds" "$smile_floor" --vs "$@")
    row "$name" "$peer_vs_floor" - - "$floor_us, -, $peer_us" "-, -, $peer_faults" -
}

# Peers, as black boxes on the same lookup. Installing them is best effort.
"$root/tools/deps.sh" peers >/dev/null 2>&1 || true
peer "python3-emoji (Debian), same lookup" /usr/bin/python3 -c \
    'import emoji; print(emoji.emojize(":smile:", language="alias"))'
npm install --silent --no-audit --no-fund --prefix "$work/node" node-emoji >/dev/null 2>&1 || true
peer "node-emoji (npm), same lookup" env NODE_PATH="$work/node/node_modules" node -e \
    "console.log(require('node-emoji').get('smile'))"

echo
"$bench_build/emoji_micro_bench" --benchmark_min_time=0.2
