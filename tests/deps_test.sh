#!/usr/bin/env bash
# tools/deps.sh against a made-up dpkg database: what it asks apt-get to
# install, on an amd64 machine that may hold arm64 copies of packages too.
# dpkg, dpkg-query, apt-get and sudo are stand-ins on PATH.
# Usage: deps_test.sh SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

deps=$1/tools/deps.sh
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT

# The database: one "name status architecture" line per installed copy.
cat >"$stubs/dpkg" <<'EOF'
#!/usr/bin/env bash
case $1 in
    --print-architecture) echo amd64 ;;
    --print-foreign-architectures) echo arm64 ;;
esac
EOF
# As dpkg-query -W -f=FORMAT NAME: the FORMAT once per copy of NAME, its
# fields and escapes filled in; status 1 when no copy is known.
cat >"$stubs/dpkg-query" <<'EOF'
#!/usr/bin/env bash
format=${2#-f=} found=1
while read -r name status arch; do
    [[ $name == "$3" ]] || continue
    line=${format//'${db:Status-Status}'/$status}
    line=${line//'${Architecture}'/$arch}
    printf '%b' "$line"
    found=0
done <"$DEPS_TEST_DATABASE"
exit "$found"
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/usr/bin/env bash
[[ $* == *install* ]] && echo "$*" >>"$DEPS_TEST_LOG"
exit 0
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

# installs DATABASE TASK...: the packages deps.sh has apt-get install, on
# one line, or "nothing".
installs() {
    printf '%s\n' "$1" >"$stubs/database"
    shift
    rm -f "$stubs/log"
    PATH=$stubs:$PATH DEPS_TEST_DATABASE=$stubs/database DEPS_TEST_LOG=$stubs/log \
        "$deps" "$@" >/dev/null 2>&1 || echo "failed"
    if [[ -s $stubs/log ]]; then
        sed 's/.*--no-install-recommends //' "$stubs/log"
    else
        echo nothing
    fi
}

build_native="g++ installed amd64
cmake installed amd64
make installed amd64
libutf8proc-dev installed amd64
libicu-dev installed amd64
libexpat1-dev installed amd64"

check "all of build installed" "$(installs "$build_native" build)" nothing
check "arm64 copies beside the native ones" \
    "$(installs "$build_native"$'\n'"libutf8proc-dev installed arm64"$'\n'"libicu-dev installed arm64" build)" \
    nothing
check "only an arm64 copy of a build package" \
    "$(installs "$(grep -v '^libicu-dev' <<<"$build_native")"$'\n'"libicu-dev installed arm64" build)" \
    libicu-dev
check "a package removed but for its configuration" \
    "$(installs "$(grep -v '^make' <<<"$build_native")"$'\n'"make config-files amd64" build)" make
check "an architecture-independent package" \
    "$(installs "$build_native"$'\n'"unicode-data installed all"$'\n'"unicode-cldr-core installed all"$'\n'"python3 installed amd64"$'\n'"npm installed all"$'\n'"nodejs installed amd64" build table)" \
    nothing
check "the arm64 task, with only native copies" \
    "$(installs "$build_native"$'\n'"g++-aarch64-linux-gnu installed amd64"$'\n'"qemu-user installed amd64"$'\n'"googletest installed all" arm64)" \
    "libutf8proc-dev:arm64 libicu-dev:arm64 libexpat1-dev:arm64"
finish
