# Sourced by the scripts that read the data set. Unpacks npm's gemoji, at the
# version in tools/gemoji_version, into a new temporary directory, removed on
# exit, and sets gemoji_index to its index.json. Needs npm.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(cat "$root/tools/gemoji_version")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "gemoji@$version" >/dev/null && tar xzf "gemoji-$version.tgz")
gemoji_index=$work/package/index.json
