# Cross build for Linux on 64-bit Arm with Debian's g++-aarch64-linux-gnu;
# the tests run under qemu-user (qemu-aarch64), which finds the target's
# shared libraries under the cross toolchain's root.
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(emoji_target_triple aarch64-linux-gnu)
set(emoji_target_root /usr/${emoji_target_triple})
set(CMAKE_C_COMPILER ${emoji_target_triple}-gcc)
set(CMAKE_CXX_COMPILER ${emoji_target_triple}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${emoji_target_root})
# The loader comes from that root, so the C library must too: without this
# search path a dynamic program would take Debian's multiarch build of it
# (listed in /etc/ld.so.cache once any arm64 package is installed), which
# does not match the loader and hangs. DT_RPATH, unlike DT_RUNPATH, also
# serves the libraries' own dependencies.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath,${emoji_target_root}/lib -Wl,--disable-new-dtags")

# Libraries and headers from the target's roots only: the cross toolchain's,
# and Debian's multiarch directories (apt-get install libfoo-dev:arm64);
# programs from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${emoji_target_triple})
set(CMAKE_FIND_ROOT_PATH ${emoji_target_root} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Find modules that ask pkg-config (FindEXPAT does) must be told the
# target's .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${emoji_target_triple}/pkgconfig:/usr/share/pkgconfig)
