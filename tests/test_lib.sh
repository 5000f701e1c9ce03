# Shared by the shell-script tests. A missing tool skips a test on a
# developer's machine (status 77, which CTest reports as skipped) but fails
# it under CI, where .ci/run installs everything.

# The same messages and the same sort order whatever locale the caller has;
# a check that needs UTF-8 asks for C.UTF-8 itself.
export LC_ALL=C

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

# require_shell SHELL: what a test of completion in SHELL (bash,
# bash-completion, zsh or fish) needs; zsh is typed into under tmux.
require_shell() {
    case $1 in
        bash | bash-completion) require bash ;;
        zsh) require zsh tmux ;;
        fish) require fish ;;
        *) fail "unknown shell $1" ;;
    esac
    if [[ $1 == bash-completion && ! -r /usr/share/bash-completion/bash_completion ]]; then
        missing "the bash-completion package"
    fi
}

# What an install puts under PREFIX, and so what each package holds, for a
# build of LINKAGE (default: EMOJI_LINKAGE, which CTest passes). zsh's
# directory depends on the prefix; a build without a C library brings the
# .deb's lintian override under /usr.
installed_files_for() {
    local zsh=share/zsh/site-functions
    [[ $1 == /usr ]] && zsh=share/zsh/vendor-completions
    {
        cat <<EOF
bin/emoji
bin/emojicat
bin/emojifind
share/bash-completion/completions/emoji
share/bash-completion/completions/emojicat
share/bash-completion/completions/emojifind
share/doc/emoji/changelog.gz
share/doc/emoji/copyright
share/emoji/emoji.bash
share/emoji/emoji.fish
share/emoji/emoji.zsh
share/fish/vendor_completions.d/emoji.fish
share/fish/vendor_completions.d/emojicat.fish
share/fish/vendor_completions.d/emojifind.fish
share/man/man1/emoji.1.gz
share/man/man1/emojicat.1.gz
share/man/man1/emojifind.1.gz
$zsh/_emoji
$zsh/_emojicat
$zsh/_emojifind
EOF
        [[ $1 == /usr && ${2:-${EMOJI_LINKAGE:-}} == nolibc ]] && echo share/lintian/overrides/emoji
    } | sort
}
installed_files=$(installed_files_for /usr)

# nolibc when the build tree DIR makes emoji without a C library, else hosted.
tree_linkage() {
    grep -qx 'EMOJI_FREESTANDING:BOOL=ON' "$1/CMakeCache.txt" && echo nolibc || echo hosted
}

# The ten header bytes of a file made by gzip -9n, from the fourth on: no
# flags (so no name), no time stamp, maximum compression, Unix.
gzip_9n_header=00000000000203
gzip_header() {
    od -An -tx1 -j3 -N7 "$1" | tr -d ' \n'
}

# The regular files below a directory, relative to it, sorted.
files_under() {
    (cd "$1" && find . -type f | sed 's|^\./||' | sort)
}

# The packages that a .deb depends on, names alone, sorted, on one line.
deb_depends() {
    dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ //; s/ (>= [^)]*)$//' | sort | tr '\n' ' '
}

# linked_packages MULTIARCH BINARY...: the installed packages that hold the
# shared libraries the BINARYs need, for the architecture of MULTIARCH
# (cross toolchains hold copies too), as deb_depends gives them. The loader
# is libc6's, which libc.so.6 brings anyway.
linked_packages() {
    local multiarch=$1
    shift
    readelf -d "$@" | sed -n 's/.*Shared library: \[\(.*\)\]$/\1/p' | grep -v '^ld-linux' |
        while read -r lib; do dpkg -S "*/$multiarch/$lib" | sed -n '1s/[:,].*//p'; done |
        sort -u | tr '\n' ' '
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

# This machine's release, as apt and debootstrap name it.
release_codename() {
    (source /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
}

# A fresh minimal root of the release CODENAME at ROOT, from MIRROR, with
# debootstrap's output in LOG.
make_root() {
    local codename=$1 root=$2 mirror=$3 log=$4
    debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$log" 2>&1 ||
        fail "debootstrap $codename from $mirror failed: $(tail -n 5 "$log")"
}

# The first mirror that this machine's apt sources name for the release
# CODENAME, in either the one-line or the deb822 form.
release_mirror() {
    local list codename=$1
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r $list ]] || continue
        awk -v codename="$codename" \
            '$1 == "deb" { sub(/ \[[^]]*\]/, ""); if ($3 == codename) { print $2; exit } }' "$list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [[ -r $list ]] || continue
        awk -v codename="$codename" 'BEGIN { RS = ""; FS = "\n" }
            {
                types = uris = suites = ""; enabled = 1
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = " " substr($i, 7) " "
                    if ($i ~ /^URIs:/) uris = substr($i, 6)
                    if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
                    if ($i ~ /^Enabled: *no/) enabled = 0
                }
                if (enabled && types ~ / deb / && suites ~ (" " codename " ")) {
                    split(uris, uri, " "); print uri[1]; exit
                }
            }' "$list"
    done
}
