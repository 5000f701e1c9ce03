#!/usr/bin/env bash
# README's two commands, as a new user on CODENAME runs them: in a fresh
# minimal Debian root of that release (debootstrap, from the mirror that this
# machine's apt sources name), with a clone of this checkout's HEAD, chrooted
# as root with an empty environment, in a mount namespace of its own.
# Usage: .ci/fresh_release.sh CODENAME
cd "$(dirname "$0")/.." || exit
# Not written for set -e.
source tests/test_lib.sh
set -euo pipefail

codename=$1
mirror=$(release_mirror "$(release_codename)" | head -n 1)
[[ -n $mirror ]] || fail "no mirror in /etc/apt/sources* for this machine's release"
build_command=$(grep -m 1 '^tools/deps.sh build && ' README.md)
test_command=$(grep -m 1 '^tools/deps.sh build test && ' README.md)

work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
make_root "$codename" "$root" "$mirror" "$work/debootstrap.log"
git clone --quiet "$PWD" "$root/root/emoji"

unshare --mount bash -euo pipefail -c '
    root=$1
    mount --make-rprivate /
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    for command in "$2" "$3"; do
        echo "== $command"
        chroot "$root" /usr/bin/env -i /bin/bash -l -c "cd /root/emoji && $command"
    done
' _ "$root" "$build_command" "$test_command"
