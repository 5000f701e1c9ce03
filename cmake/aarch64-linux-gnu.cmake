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

# Libraries and headers from the target's root only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH ${emoji_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
