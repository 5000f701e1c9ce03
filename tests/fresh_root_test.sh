#!/usr/bin/env bash
# Installs the .deb with apt-get into a fresh minimal Debian root of the
# release this machine runs (bookworm, trixie, ...) and meets
# it there as a new user would: "emoji :thumbsd" and Tab under tmux in bash,
# zsh and fish with their stock configuration, "man emoji", and after
# apt-get purge none of the package's files left. Needs root, debootstrap,
# and a Debian mirror that this machine's apt sources name for its release.
# Usage: fresh_root_test.sh DEB_DIR WORK_DIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

deb_dir=$1
work=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [[ ${1:-} != --in-namespace ]]; then
    ((EUID == 0)) || missing "root, which debootstrap and chroot need"
    require debootstrap unshare chroot tmux
    codename=$(release_codename)
    [[ -n $codename ]] || missing "VERSION_CODENAME in /etc/os-release"
    mirror=$(release_mirror "$codename" | head -n 1)
    [[ -n $mirror ]] || missing "a $codename mirror in /etc/apt/sources*"
    deb=$(ls "$deb_dir"/emoji_*.deb 2>/dev/null | head -n 1)
    [[ -n $deb ]] || fail "no emoji_*.deb in $deb_dir"
    # A mount namespace of its own: whatever is mounted in the root goes away
    # with the test, also when it is killed.
    exec unshare --mount --propagation unchanged "$0" --in-namespace "$deb" "$work" "$mirror" \
        "$codename"
fi
# Mounts made from here on stay here. In a chroot, / is no mount point and
# this fails; cleanup unmounts all the same.
mount --make-rprivate / 2>/dev/null
deb=$2
work=$3
mirror=$4
codename=$5
root=$work/root
socket=""
cleanup() {
    [[ -n $socket ]] && tmux -L "$socket" kill-server 2>/dev/null
    umount -R "$root/proc" "$root/dev/pts" 2>/dev/null
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

rm -rf --one-file-system "$work"
mkdir -p "$work"
make_root "$codename" "$root" "$mirror" "$work/debootstrap.log"
mount -t proc proc "$root/proc" && mount --bind /dev/pts "$root/dev/pts" ||
    fail "cannot mount /proc and /dev/pts in the root"

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
apt_get() {
    in_root apt-get -y -qq -o Dpkg::Use-Pty=0 "$@" >>"$work/apt.log" 2>&1 ||
        fail "apt-get $* failed: $(tail -n 5 "$work/apt.log")"
}

apt_get update
apt_get install --no-install-recommends bash-completion zsh fish man-db
in_root useradd --create-home --shell /bin/bash tester || fail "useradd failed"
printf '%s\n' 'autoload -Uz compinit && compinit' >"$root/home/tester/.zshrc"
chroot "$root" chown tester:tester /home/tester/.zshrc

# The packages the .deb depends on and recommends come first, so that the
# purge is checked against a root that has them already.
mapfile -t wanted < <(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z]*://' | tr ',' '\n' |
    sed 's/([^)]*)//; s/|.*//; s/[[:space:]]//g' | grep -v '^$')
apt_get install --no-install-recommends "${wanted[@]}"

# What is there before, to tell the package's directories from shared ones.
snapshot() {
    in_root find /etc /opt /usr /var/lib -xdev -not -path '/var/lib/dpkg/*' \
        -not -path '/var/lib/apt/*' | sort
}
snapshot >"$work/before"
cp "$deb" "$root/tmp/"
apt_get install "/tmp/${deb##*/}"
in_root dpkg -L emoji | sort >"$work/package_files"
check "emoji on the PATH" "$(in_root emoji smile)" $'\xF0\x9F\x98\x84'
check "emojifind in German from the recommended CLDR" "$(in_root env -i emojifind -n 1 -l de Katze)" \
    $'\xF0\x9F\x90\x88\t:cat2:\tKatze'

# Waits for a line that ends like a stock prompt: "$ ", "% " or "> ".
wait_for_prompt() {
    for _ in $(seq 150); do
        tmux -L "$socket" capture-pane -p | grep -q '[$%>] *$' && return
        sleep 0.1
    done
}

# What the command line reads from "emoji " on, once it is as wanted or
# time is up.
typed_line() {
    local want=$1 line=""
    for _ in $(seq 150); do
        line=$(tmux -L "$socket" capture-pane -p | grep -F 'emoji :' | tail -n 1)
        line="emoji :${line#*emoji :}"
        line=${line%"${line##*[![:space:]]}"}
        [[ $line == "$want" ]] && break
        sleep 0.1
    done
    printf '%s' "$line"
}

# bash with ~/.bashrc from /etc/skel (it sources bash-completion), zsh with
# only compinit, fish as it comes. "Z" is typed after Tab so that the space
# the completion adds shows; fish adds none after a word ending in ":".
for shell in bash zsh fish; do
    # A server of its own for each shell: a new session could reach the last
    # one's server while it is still going away.
    socket="emoji-fresh-root-$$-$shell"
    want="emoji :thumbsdown: Z"
    [[ $shell == fish ]] && want="emoji :thumbsdown:Z"
    tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 50 \
        chroot --userspec=tester:tester "$root" env -i HOME=/home/tester USER=tester \
        LOGNAME=tester SHELL=/bin/$shell TERM=screen PATH=/usr/local/bin:/usr/bin:/bin \
        "$shell" -i
    wait_for_prompt
    tmux -L "$socket" send-keys -l "emoji :thumbsd"
    tmux -L "$socket" send-keys Tab
    tmux -L "$socket" send-keys -l Z
    check "$shell: 'emoji :thumbsd' and Tab" "$(typed_line "$want")" "$want"
    tmux -L "$socket" kill-server 2>/dev/null
done

for locale in "" C.UTF-8; do
    rendered=$(in_root env ${locale:+LANG=$locale} MANWIDTH=80 man emoji 2>"$work/man.err")
    check "man emoji (LANG=$locale): NAME" "$(grep -A1 '^NAME$' <<<"$rendered" | tail -n 1)" \
        "       emoji - turn an emoji short code into the emoji"
    check "man emoji (LANG=$locale): no warnings" "$(cat "$work/man.err")" ""
done

apt_get purge emoji
# README's opt-in line for each shell does nothing once the package is gone.
readme_lines=$(sed -n 's/^| \(bash\|zsh\|fish\) | `\(.*\)` | .*$/\1 \2/p' "$source_dir/README.md")
check "README's opt-in lines" "$(cut -d ' ' -f 1 <<<"$readme_lines" | sort | tr '\n' ' ')" "bash fish zsh "
while read -r shell line; do
    check "$shell: README's line after purge" \
        "$(chroot --userspec=tester:tester "$root" env -i HOME=/home/tester PATH=/usr/bin:/bin \
            "$shell" -c "$line" 2>&1)" ""
done <<<"$readme_lines"
check "package's files after purge" \
    "$(while read -r path; do [[ -e $root$path ]] && echo "$path"; done < <(comm -23 "$work/package_files" "$work/before"))" ""
check "nothing new after purge" "$(snapshot | comm -13 "$work/before" -)" ""

finish
