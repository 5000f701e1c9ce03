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

# What an install puts under its prefix, and so what each package holds.
installed_files="bin/emoji
bin/emojicat
share/bash-completion/completions/emoji
share/bash-completion/completions/emojicat
share/fish/vendor_completions.d/emoji.fish
share/fish/vendor_completions.d/emojicat.fish
share/man/man1/emoji.1
share/man/man1/emojicat.1
share/zsh/site-functions/_emoji
share/zsh/site-functions/_emojicat"

# The regular files below a directory, relative to it, sorted.
files_under() {
    (cd "$1" && find . -type f | sed 's|^\./||' | sort)
}

passed=0
failed=0

# check WHAT GOT WANT: counts a pass when GOT is WANT, else tells both.
check() {
    if [[ $2 == "$3" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf '%s:\n  want: %s\n  got:  %s\n' "$1" "${3//$'\n'/ }" "${2//$'\n'/ }"
    fi
}

# Ends a test with a closing line of its counts.
finish() {
    echo "$passed passed, $failed failed"
    ((failed == 0))
}
