#!/usr/bin/env bash
# Builds the Debian package in a build tree of its own and prints its path.
# Usage: tools/build_deb.sh [-a arm64] [BUILD_DIR [CMAKE_ARGUMENT...]]
# (default: build-deb, or build-deb-arm64 for arm64, cross-built on x86-64
# with what `tools/deps.sh arm64` installs)
#
# The package never carries emoji linked statically with glibc, which Debian
# Policy 10.1 forbids. It is compiled with Debian's own flags (hardening
# included); a dynamic build's Depends come from dpkg-shlibdeps.
# SOURCE_DATE_EPOCH, when set, fixes the time stamps inside the package;
# two builds with the same value are byte for byte the same.
set -euo pipefail
# As dpkg-buildpackage does: with the builder's umask, the package's
# directories could come out group-writable (and the bytes differ).
umask 022
# CDPATH off: with it exported, cd to a relative path prints the directory.
root=$(CDPATH='' cd "$(dirname "$0")/.." && pwd)
cross=()
default_build=$root/build-deb
if [[ ${1-} == -a ]]; then
    [[ ${2-} == arm64 && $(dpkg --print-architecture) != arm64 ]] || {
        echo "tools/build_deb.sh: -a takes arm64, on another architecture" >&2
        exit 2
    }
    # dpkg-buildflags and dpkg-shlibdeps (which cpack runs) read the host
    # architecture from here.
    export DEB_HOST_ARCH=arm64 DEB_HOST_MULTIARCH=aarch64-linux-gnu
    # The toolchain's search path for running under qemu-user is in its
    # initial linker flags, which Debian's below replace.
    cross=(--toolchain "$root/cmake/aarch64-linux-gnu.cmake" -DCPACK_DEBIAN_PACKAGE_ARCHITECTURE=arm64)
    default_build=$root/build-deb-arm64
    shift 2
fi
build=$(realpath -m "${1:-$default_build}")
shift $(($# > 0))

# Which emoji the .deb carries: the one without a C library where the build
# makes it (Linux x86-64 and AArch64, GCC), with packaging/lintian-overrides saying why
# it has no dependencies; elsewhere the hosted one, linked dynamically.
deb_build=(-DEMOJI_STATIC_LINK=OFF)

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Neither the source's nor the build tree's path may end up in the binary.
# The flags are words of the shell commands that the build runs: each path
# is quoted, so that one with a space in it stays one word.
quoted() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
prefix_maps="-ffile-prefix-map=$(quoted "$root")=. -ffile-prefix-map=$(quoted "$build")=."
cmake --no-warn-unused-cli -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF "${deb_build[@]}" "${cross[@]}" \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefix_maps" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
# As dpkg-buildpackage does: time stamps from the latest changelog entry,
# that of the changelog which the configuration made.
: "${SOURCE_DATE_EPOCH:=$(dpkg-parsechangelog -l "$build/packaging/changelog" -S Timestamp)}"
export SOURCE_DATE_EPOCH
cmake --build "$build" -j"$(nproc)" >/dev/null
# A package left from another version would be printed too.
rm -f "$build"/emoji_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
ls "$build"/emoji_*.deb
