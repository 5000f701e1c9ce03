#!/usr/bin/env bash
# Whole-process benchmark of emojifind: one query in English, one in German
# and one in French, as a picker runs it on each keystroke, against
# /bin/true (the cost of starting any process) measured in the same rounds.
# The runs are interleaved, each binary is read again before each run, and
# the medians are reported. The cached catalogs are made once before the
# rounds; the runs "without a cache" show what the first run after an
# install or an update of CLDR costs.
# Usage: bench/emojifind_bench.sh [ROUNDS]
set -euo pipefail
root=$(CDPATH='' cd "$(dirname "$0")/.." && pwd)
rounds=${1:-101}
build=$root/build-emojifind-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$root/bench/bench_lib.sh"
[[ -r /usr/share/unicode/cldr/common/annotations/de.xml ]] || "$root/tools/deps.sh" test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DEMOJI_BENCH=ON -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build" -j --target emojifind emojicat_timed >/dev/null
emojifind=$build/emojifind
timed=$build/emojicat_timed

# A home of its own: no history, a cache made here.
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state
unset LANGUAGE LC_ALL LC_MESSAGES LANG EMOJI_SKIN_TONE EMOJI_CLDR_DIR
mkdir -p "$HOME"
"$emojifind" -n 1 happy >/dev/null
"$emojifind" -n 1 -l de Katze >/dev/null
"$emojifind" -n 1 -l fr cœur >/dev/null

# name|cache directory ("-" for none)|command, one word per field. "cœur"
# goes beyond ASCII: its letters are folded by the keys that the cache keeps.
programs=(
    "/bin/true|-|/bin/true"
    "emojifind happy|$work/cache|$emojifind|happy"
    "emojifind -l de Katze|$work/cache|$emojifind|-l|de|Katze"
    "emojifind -l fr cœur|$work/cache|$emojifind|-l|fr|cœur"
    "emojifind happy, without a cache|-|$emojifind|happy"
    "emojifind -l de Katze, without a cache|-|$emojifind|-l|de|Katze"
)
for ((round = 0; round < rounds; round++)); do
    for entry in "${programs[@]}"; do
        IFS='|' read -r name cache rest <<<"$entry"
        IFS='|' read -r -a command <<<"$rest"
        cat "${command[0]}" >/dev/null
        if [[ $cache == - ]]; then
            rm -rf "$work/nocache"
            export XDG_CACHE_HOME=$work/nocache
        else
            export XDG_CACHE_HOME=$cache
        fi
        read -r wall _ status < <("$timed" /dev/null "${command[@]}")
        ((status == 0)) || {
            echo "$name failed with status $status" >&2
            exit 1
        }
        echo "$wall" >>"$work/times.$(tr -c 'a-z0-9' _ <<<"$name")"
    done
done

field() { median <"$work/times.$(tr -c 'a-z0-9' _ <<<"$1")"; }

floor=$(field /bin/true)
printf 'emojifind %s, %s rounds, interleaved.\n\n' "$("$emojifind" --version | cut -d' ' -f2)" "$rounds"
printf '| %-38s | %14s | %12s |\n' program "median wall ms" "vs /bin/true"
printf '| %-38s | %14s | %12s |\n' --- ---: ---:
for entry in "${programs[@]}"; do
    IFS='|' read -r name _ _ <<<"$entry"
    wall=$(field "$name")
    printf '| %-38s | %14.2f | %12.1f |\n' "$name" "$(awk -v w="$wall" 'BEGIN { print w / 1000 }')" \
        "$(awk -v w="$wall" -v f="$floor" 'BEGIN { print w / f }')"
done
echo
for name in "emojifind happy" "emojifind -l de Katze" "emojifind -l fr cœur"; do
    awk -v w="$(field "$name")" -v what="$name" 'BEGIN {
        printf "%-44s %6.2f ms (target <= 5): %s\n", what, w / 1000, w <= 5000 ? "met" : "NOT met" }'
done
