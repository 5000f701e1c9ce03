#!/usr/bin/env bash
# Installs the Debian packages that the named tasks need and that are not
# installed yet, through sudo unless run as root. The one list of the
# project's packages: README, .ci/run and bench/run.sh all come here.
# Usage: tools/deps.sh TASK...   where TASK is one of those below.
set -euo pipefail

declare -A needs=(
    [build]="g++ cmake make libutf8proc-dev libicu-dev libexpat1-dev"
    [test]="libgtest-dev bash-completion zsh fish fzf tmux mandoc man-db
        dpkg-dev file lintian debootstrap unicode-data locales python3 nodejs
        unicode-cldr-core"
    [table]="npm nodejs python3 unicode-data unicode-cldr-core"
    # libclang-rt-dev: the sanitizers' and libFuzzer's run-time of Debian's clang, whichever its version
    [fuzz]="clang libclang-rt-dev"
    # Cross build for AArch64, its tests under qemu-user, GoogleTest's sources to build for
    # it, and the target's utf8proc (emojicat's), ICU and expat (emojifind's), from Debian's
    # multiarch packages
    [arm64]="g++-aarch64-linux-gnu qemu-user googletest libutf8proc-dev:arm64 libicu-dev:arm64
        libexpat1-dev:arm64"
    [bench]="gcc libc6-dev valgrind libbenchmark-dev"
    [peers]="python3-emoji npm"
)

# Packages whose command is enough, wherever it came from: a Node.js from
# outside Debian carries its own npm, and conflicts with Debian's.
declare -A command_of=([npm]=npm [nodejs]=node)

(($# > 0)) || {
    echo "usage: tools/deps.sh TASK... (tasks: ${!needs[*]})" >&2
    exit 2
}

missing=()
for task in "$@"; do
    [[ -v needs[$task] ]] || {
        echo "tools/deps.sh: unknown task '$task' (tasks: ${!needs[*]})" >&2
        exit 2
    }
    for package in ${needs[$task]}; do
        [[ -v command_of[$package] ]] && command -v "${command_of[$package]}" >/dev/null && continue
        # With another architecture's package beside it (multiarch), a bare name
        # lists both: the build machine's own, or one for all, must be installed.
        wanted="$(dpkg --print-architecture)|all"
        [[ $package == *:* ]] && wanted=${package##*:}
        # grep reads to the end: with -q it could leave while dpkg-query still
        # writes, and under pipefail the SIGPIPE would count as not installed.
        dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$package" 2>/dev/null |
            grep -E "^installed ($wanted)\$" >/dev/null || missing+=("$package")
    done
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
    command -v sudo >/dev/null || {
        echo "tools/deps.sh: needs root or sudo to install: ${missing[*]}" >&2
        exit 1
    }
    as_root=(sudo)
fi
# A package of another architecture (name:arm64) needs that architecture in
# dpkg's list before apt reads the package lists.
for package in "${missing[@]}"; do
    [[ $package == *:* ]] || continue
    arch=${package##*:}
    dpkg --print-foreign-architectures | grep -qx "$arch" ||
        "${as_root[@]}" dpkg --add-architecture "$arch"
done
echo "tools/deps.sh: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
