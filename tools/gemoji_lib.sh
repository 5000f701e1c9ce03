# Sourced by the scripts that read the data sets. Sets root to the tree that
# holds these tools, the pinned versions from its tools/*_version files, and
# work to a new temporary directory, removed on exit.
#
# unpack_gemoji VERSION unpacks npm's gemoji at VERSION under work and prints
# the path of its list as JSON: index.json where the package has one (gemoji
# 4), else the ES module index.js dumped to JSON with node (gemoji 8). With
# EMOJI_GEMOJI_TARBALLS set, it unpacks DIR/gemoji-VERSION.tgz from that
# directory instead of asking npm (the tests run on small fixtures so).
# Needs npm, or node for gemoji 8.
#
# needs_debian_package and write_or_compare: below.
# CDPATH off: with it exported, cd to a relative path prints the directory.
root=$(CDPATH='' cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
gemoji_version=$(cat "$root/tools/gemoji_version")
gemoji_added_version=$(cat "$root/tools/gemoji_added_version")
unicode_data_version=$(cat "$root/tools/unicode_data_version")
# The generators import each other: no __pycache__ left in the tree.
export PYTHONDONTWRITEBYTECODE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unpack_gemoji() {
    local version=$1
    local dir=$work/gemoji-$version
    mkdir -p "$dir"
    # Called as $(unpack_gemoji ...), where set -e does not hold: each step
    # ends the function itself, and the caller's assignment then fails.
    if [[ -n ${EMOJI_GEMOJI_TARBALLS:-} ]]; then
        tar xzf "$EMOJI_GEMOJI_TARBALLS/gemoji-$version.tgz" -C "$dir" ||
            gemoji_failed "could not unpack $EMOJI_GEMOJI_TARBALLS/gemoji-$version.tgz"
    else
        command -v npm >/dev/null || gemoji_failed "needs npm to fetch gemoji $version"
        (cd "$dir" && npm pack --loglevel=error "gemoji@$version" >/dev/null &&
            tar xzf "gemoji-$version.tgz") ||
            gemoji_failed "npm could not fetch gemoji $version (is the registry reachable?)"
    fi
    if [[ -f $dir/package/index.json ]]; then
        echo "$dir/package/index.json"
    else
        command -v node >/dev/null || gemoji_failed "needs node to read gemoji $version"
        (cd "$dir" && node --input-type=module -e "
            import {gemoji} from './package/index.js';
            process.stdout.write(JSON.stringify(gemoji));" >package/gemoji.json) ||
            gemoji_failed "node could not read gemoji $version's index.js"
        echo "$dir/package/gemoji.json"
    fi
}

gemoji_failed() {
    echo "$(basename "$0"): $1" >&2
    exit 1
}

# needs_debian_package NAME VERSION: ends the script unless Debian's package
# NAME is installed at VERSION, whatever its Debian revision.
needs_debian_package() {
    local installed
    installed=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null) || installed=none
    [[ ${installed%%-*} == "$2" ]] && return
    echo "$(basename "$0"): needs Debian's $1 $2, found $installed" >&2
    exit 1
}

# write_or_compare MODE FILE NEW: with MODE --write, copies NEW over FILE (a
# path below root); otherwise shows how they differ and fails if they do.
write_or_compare() {
    if [[ $1 == --write ]]; then
        cp "$3" "$root/$2"
    elif diff -u "$root/$2" "$3"; then
        echo "$2 is up to date"
    else
        echo "$2 differs from its data: tools/$(basename "$0") --write regenerates it" >&2
        return 1
    fi
}
