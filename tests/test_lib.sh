# Shared by the shell-script tests. A missing tool skips a test on a
# developer's machine (status 77, which CTest reports as skipped) but fails
# it under CI, where .ci/run installs everything.

missing() {
    if [[ -n ${CI:-} ]]; then
        echo "missing $1 (.ci/run should have installed it)"
        exit 1
    fi
    echo "skipped: missing $1"
    exit 77
}

require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing "$tool"
    done
}

fail() {
    echo "$*"
    exit 1
}

# Ends a test with a closing line of its counts.
finish() {
    echo "$1 passed, $2 failed"
    (($2 == 0))
}
