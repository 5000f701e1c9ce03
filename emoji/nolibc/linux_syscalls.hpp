// The few Linux system calls that emoji makes, inline, so that a loop that
// writes has the system call in its own body: x86-64 and AArch64.
// MIT licence: see LICENSE.
#pragma once

#include <cstddef>

namespace linux_syscalls {

#if defined(__x86_64__)

inline constexpr long sysWrite = 1;
inline constexpr long sysRtSigaction = 13;
inline constexpr long sysExitGroup = 231;

inline long syscall3(long number, long a, long b, long c) {
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c)
                 : "rcx", "r11", "memory");
    return result;
}

inline long syscall4(long number, long a, long b, long c, long d) {
    register long r10 asm("r10") = d;
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                 : "rcx", "r11", "memory");
    return result;
}

#elif defined(__aarch64__)

// AArch64 has the kernel's generic numbers.
inline constexpr long sysWrite = 64;
inline constexpr long sysRtSigaction = 134;
inline constexpr long sysExitGroup = 94;

inline long syscall3(long number, long a, long b, long c) {
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = a;
    register long x1 asm("x1") = b;
    register long x2 asm("x2") = c;
    asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
    return x0;
}

inline long syscall4(long number, long a, long b, long c, long d) {
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = a;
    register long x1 asm("x1") = b;
    register long x2 asm("x2") = c;
    register long x3 asm("x3") = d;
    asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
}

#else
#error "the libc-free emoji is written for Linux x86-64 and AArch64"
#endif

inline constexpr int stdoutFd = 1;
inline constexpr int sigpipe = 13;

// The kernel's own layout of struct sigaction, not the C library's; the
// same on both architectures.
struct KernelSigaction {
    unsigned long handler;
    unsigned long flags;
    unsigned long restorer;
    unsigned long mask;
};
inline constexpr unsigned long sigIgn = 1;

// Returns the byte count or a negated errno value.
inline long write(int fd, const char* data, std::size_t size) {
    return syscall3(sysWrite, fd, reinterpret_cast<long>(data), static_cast<long>(size));
}

inline void ignoreSignal(int signal) {
    const KernelSigaction action{sigIgn, 0, 0, 0};
    syscall4(sysRtSigaction, signal, reinterpret_cast<long>(&action), 0, sizeof action.mask);
}

[[noreturn]] inline void exitGroup(int status) {
    for (;;) {
        syscall3(sysExitGroup, status, 0, 0);
    }
}

}  // namespace linux_syscalls
