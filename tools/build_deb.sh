#!/usr/bin/env bash
# Builds the Debian package in a build tree of its own and prints its path.
# Usage: tools/build_deb.sh [BUILD_DIR [CMAKE_ARGUMENT...]]   (default: build-deb)
#
# The package never carries emoji linked statically with glibc, which Debian
# Policy 10.1 forbids. It is compiled with Debian's own flags (hardening
# included); a dynamic build's Depends come from dpkg-shlibdeps.
# SOURCE_DATE_EPOCH, when set, fixes the time stamps inside the package;
# two builds with the same value are byte for byte the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-deb}")
shift $(($# > 0))

# Which emoji the .deb carries: the one without a C library where the build
# makes it (Linux x86-64 and AArch64, GCC), with packaging/lintian-overrides saying why
# it has no dependencies; elsewhere the hosted one, linked dynamically.
deb_build=(-DEMOJI_STATIC_LINK=OFF)

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Neither the source's nor the build tree's path may end up in the binary.
prefix_maps="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=."
cmake --no-warn-unused-cli -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF "${deb_build[@]}" \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefix_maps" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
# As dpkg-buildpackage does: time stamps from the latest changelog entry,
# that of the changelog which the configuration made.
: "${SOURCE_DATE_EPOCH:=$(dpkg-parsechangelog -l "$build/packaging/changelog" -S Timestamp)}"
export SOURCE_DATE_EPOCH
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
ls "$build"/emoji_*.deb
