#!/usr/bin/env bash
# Builds the libc-free emoji in the variants its build options allow (PIE or
# not, code and table in one segment or not, LTO or not) and compares them,
# interleaved in one run per case, with the libc-free floor: file size, LOAD
# segments, relocations, median page faults and median ratios.
# Usage: bench/variants.sh [ROUNDS]   (default 400 rounds per case)
set -euo pipefail
root=$(CDPATH='' cd "$(dirname "$0")/.." && pwd)
rounds=${1:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/bench_lib.sh"

# name, then the options
variants=(
    "PIE, one segment, LTO|-DEMOJI_NOLIBC_PIE=ON -DEMOJI_NOLIBC_MERGE_SEGMENTS=ON -DEMOJI_NOLIBC_LTO=ON"
    "PIE, three segments, LTO|-DEMOJI_NOLIBC_PIE=ON -DEMOJI_NOLIBC_MERGE_SEGMENTS=OFF -DEMOJI_NOLIBC_LTO=ON"
    "non-PIE, one segment, LTO|-DEMOJI_NOLIBC_PIE=OFF -DEMOJI_NOLIBC_MERGE_SEGMENTS=ON -DEMOJI_NOLIBC_LTO=ON"
    "non-PIE, three segments, LTO|-DEMOJI_NOLIBC_PIE=OFF -DEMOJI_NOLIBC_MERGE_SEGMENTS=OFF -DEMOJI_NOLIBC_LTO=ON"
    "non-PIE, one segment, no LTO|-DEMOJI_NOLIBC_PIE=OFF -DEMOJI_NOLIBC_MERGE_SEGMENTS=ON -DEMOJI_NOLIBC_LTO=OFF"
)

build_emoji "$bench_build"
names=()
binaries=()
row variant "size bytes" "LOAD segments" relocations "smile instructions"
row --- --- --- --- ---
for i in "${!variants[@]}"; do
    name=${variants[$i]%%|*}
    read -r -a options <<<"${variants[$i]#*|}"
    build_emoji "$root/build-variant-$i" "${options[@]}"
    binary=$work/emoji_$i
    cp "$root/build-variant-$i/emoji" "$binary"
    relocations=$(readelf -W --relocs "$binary" | grep -c 'R_X86_64' || true)
    segments=$(readelf -W --program-headers "$binary" |
        awk '$1 == "LOAD" { f = ""; for (i = 7; i < NF; i++) f = f $i; print f }' | paste -sd ' ')
    # Nothing applies relocations: a variant that needs them cannot run.
    if ((relocations > 0)) && [[ $(readelf -h "$binary") == *DYN* ]]; then
        row "$name" "$(stat -c %s "$binary")" "$segments" "$relocations (cannot run)" -
        continue
    fi
    row "$name" "$(stat -c %s "$binary")" "$segments" "$relocations" "$(instructions "$binary" smile)"
    names+=("$name")
    binaries+=("$binary")
done

echo
header=(case)
for name in "${names[@]}"; do header+=("$name: ratio, faults"); done
row "${header[@]}" "floor faults"
row --- "${names[@]/*/---}" ---
for entry in "${cases[@]}"; do
    case_name=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    floor=$(make_floors "$case_name" "${args[@]}")
    command=("$floor.nolibc")
    for binary in "${binaries[@]}"; do
        same_run "$floor.nolibc" "$binary" "${args[@]}"
        command+=(--vs "$binary" "${args[@]}")
    done
    cells=("$case_name")
    {
        read -r _ floor_faults _
        for _ in "${binaries[@]}"; do
            read -r _ faults ratio _
            cells+=("$ratio, $faults")
        done
    } < <("$bench_build/process_bench" "$rounds" "${command[@]}")
    row "${cells[@]}" "$floor_faults"
done
