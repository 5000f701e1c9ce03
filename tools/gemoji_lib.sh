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
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
gemoji_version=$(cat "$root/tools/gemoji_version")
gemoji_added_version=$(cat "$root/tools/gemoji_added_version")
unicode_data_version=$(cat "$root/tools/unicode_data_version")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unpack_gemoji() {
    local version=$1
    local dir=$work/gemoji-$version
    mkdir -p "$dir"
    if [[ -n ${EMOJI_GEMOJI_TARBALLS:-} ]]; then
        tar xzf "$EMOJI_GEMOJI_TARBALLS/gemoji-$version.tgz" -C "$dir"
    else
        (cd "$dir" && npm pack --silent "gemoji@$version" >/dev/null && tar xzf "gemoji-$version.tgz")
    fi
    if [[ -f $dir/package/index.json ]]; then
        echo "$dir/package/index.json"
    else
        (cd "$dir" && node --input-type=module -e "
            import {gemoji} from './package/index.js';
            process.stdout.write(JSON.stringify(gemoji));" >package/gemoji.json)
        echo "$dir/package/gemoji.json"
    fi
}
