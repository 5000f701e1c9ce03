# emoji as a static binary that links nothing: its own _start, inline system
# calls and memory routines, the driver and the table compiled freestanding.
# Any symbol that only a C library or the C++ run-time could provide fails
# the link, since nothing else is there to resolve it.

# Variants that bench/variants.sh compares; the defaults are what it chose.
option(EMOJI_NOLIBC_PIE "Position-independent emoji (ASLR)" ON)
option(EMOJI_NOLIBC_MERGE_SEGMENTS "Code and table in one read-only executable segment" ON)
option(EMOJI_NOLIBC_LTO "Link-time optimisation of driver, table and start-up" ON)
mark_as_advanced(EMOJI_NOLIBC_PIE EMOJI_NOLIBC_MERGE_SEGMENTS EMOJI_NOLIBC_LTO)

# Without link-time optimisation the driver's calls to the output sink stay
# virtual, and in a position-independent binary the sink's vtable needs a
# relocation: with no loader and no writable segment, nothing applies it.
if(EMOJI_NOLIBC_PIE AND NOT EMOJI_NOLIBC_LTO)
    message(FATAL_ERROR "EMOJI_NOLIBC_LTO=OFF needs -DEMOJI_NOLIBC_PIE=OFF: without link-time "
        "optimisation the position-independent emoji keeps a relocation (the output sink's vtable) "
        "that nothing applies, and crashes")
endif()

# Code generation flags, for compiling and, since link-time optimisation
# generates the code while linking, for the link as well.
set(emoji_nolibc_codegen
    -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
    # Both would read a canary or a shadow stack that nothing sets up.
    -fno-stack-protector
    -fno-asynchronous-unwind-tables -fno-unwind-tables
    $<IF:$<BOOL:${EMOJI_NOLIBC_PIE}>,-fPIE,-fno-pie>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    # Branch protection would add a property note; atomics would call libgcc.
    list(APPEND emoji_nolibc_codegen -mbranch-protection=none -mno-outline-atomics)
else()
    list(APPEND emoji_nolibc_codegen -fcf-protection=none
        # Inline rep movsb measured slower than a call for the short pieces.
        -mstringop-strategy=libcall)
endif()
# Unoptimised code keeps the sink's vtable, constants that point at other
# constants and the bounds checks that throw: relocations and calls into
# the C++ run-time that this binary does not have. So a build type that does
# not optimise (Debug, or none) still builds the libc-free emoji at -O2; the
# hosted libraries that the tests call in-process keep the build type's flags.
set(emoji_nolibc_optimise $<$<NOT:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-O2>)

add_library(emoji_nolibc_flags INTERFACE)
target_compile_options(emoji_nolibc_flags INTERFACE
    ${emoji_nolibc_codegen} ${emoji_nolibc_optimise} -ffunction-sections -fdata-sections)
target_link_options(emoji_nolibc_flags INTERFACE ${emoji_nolibc_codegen} ${emoji_nolibc_optimise})

add_library(emoji_core_nolibc STATIC ${codemap_sources} emoji_driver.cpp)
target_include_directories(emoji_core_nolibc PUBLIC
    $<TARGET_PROPERTY:codemap,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:cli,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:emoji_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(emoji_core_nolibc PUBLIC emoji_nolibc_flags)
emoji_warnings(emoji_core_nolibc)
target_compile_options(emoji_core_nolibc PRIVATE ${codemap_constexpr_steps})

# Calls to these are emitted after link-time optimisation has run, so they
# must not take part in it; and pattern detection would turn their loops
# into calls to themselves.
add_library(emoji_nolibc_runtime STATIC nolibc/memory_routines.cpp)
target_link_libraries(emoji_nolibc_runtime PRIVATE emoji_nolibc_flags)
target_compile_options(emoji_nolibc_runtime PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns> -fno-lto)
emoji_warnings(emoji_nolibc_runtime)

add_executable(emoji nolibc/start.cpp)
target_link_libraries(emoji PRIVATE emoji_core_nolibc emoji_nolibc_runtime)
emoji_warnings(emoji)
target_link_options(emoji PRIVATE
    -nostdlib -Wl,--gc-sections -Wl,-z,norelro -Wl,-z,noexecstack)
if(EMOJI_NOLIBC_PIE)
    # The table holds no pointers and the start-up is flattened into one
    # function with no vtable left, so there is nothing to relocate.
    set(emoji_no_dynamic_script ${CMAKE_CURRENT_SOURCE_DIR}/nolibc/no_dynamic_section.ld)
    target_link_options(emoji PRIVATE -static-pie -Wl,-T,${emoji_no_dynamic_script})
    set_target_properties(emoji PROPERTIES LINK_DEPENDS ${emoji_no_dynamic_script})
else()
    target_link_options(emoji PRIVATE -static -no-pie)
endif()
# One mapping for code and table instead of three: each segment of its own
# costs a mapping and, at a random base, page faults on every run.
if(EMOJI_NOLIBC_MERGE_SEGMENTS)
    target_link_options(emoji PRIVATE -Wl,-z,noseparate-code)
endif()
if(EMOJI_NOLIBC_LTO)
    set_target_properties(emoji emoji_core_nolibc PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
endif()
