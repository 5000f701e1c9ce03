# Shared by the benchmark scripts: the default benchmark build, the floor
# programs, the instruction count and the median. Sourced with root and work
# set.

"$root/tools/deps.sh" build bench

bench_build=$root/build-bench

# Configures and builds BUILD_DIR with the benchmarks and any extra options.
build_emoji() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DEMOJI_BENCH=ON -DBUILD_TESTING=OFF \
        "$@" >/dev/null
    cmake --build "$dir" -j >/dev/null
}

# The cases: a name, then emoji's arguments.
cases=("emoji smile|smile" "emoji (usage listing)|" "emoji -completion-list|-completion-list")

# make_floors NAME ARG...: builds $work/floor_NAME.nolibc and .glibc, which
# make exactly emoji's writes for those arguments, and prints the prefix.
make_floors() {
    local floor=$work/floor_$(tr -c 'a-z' _ <<<"$1")
    shift
    "$bench_build/make_floor" "$@" >"$floor.c"
    cc -O2 -static -nostdlib -fno-pie -no-pie -fno-stack-protector -fcf-protection=none \
        -fno-asynchronous-unwind-tables -DFLOOR_NOLIBC=1 -o "$floor.nolibc" "$floor.c"
    cc -O2 -static -o "$floor.glibc" "$floor.c"
    echo "$floor"
}

# run PROGRAM [ARG...]: its standard output, then its exit status.
run() {
    "$@" || true
    echo "status $?"
}

# same_run FLOOR EMOJI ARG...: fails unless both write the same bytes and
# exit with the same status.
same_run() {
    local floor=$1
    shift
    if ! cmp -s <(run "$floor") <(run "$@"); then
        echo "$floor writes other bytes or exits otherwise than $*" >&2
        exit 1
    fi
}

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' || true
}

row() {
    local cell line="|"
    for cell in "$@"; do line+=" $cell |"; done
    echo "$line"
}

# The median of the numbers on standard input, one per line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
