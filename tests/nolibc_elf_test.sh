#!/usr/bin/env bash
# The libc-free emoji needs no start-up work from anyone: no interpreter, no
# dynamic section, no TLS, no initialisers, no writable segment, no
# relocations, no symbol left for something else to resolve, and the kernel
# enters it at our own _start.
# Usage: nolibc_elf_test.sh EMOJI_BINARY
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

binary=$1
require readelf nm

headers=$(readelf -W --file-header --program-headers --sections "$binary") || fail "readelf failed"
segments=$(awk '$1 ~ /^[A-Z_]+$/ && $2 ~ /^0x/ { print $1 }' <<<"$headers" | sort -u | tr '\n' ' ')

# DYN is a position-independent build: loaded at a random base, with
# nothing to relocate.
type=$(sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p' <<<"$headers")
check "ELF type EXEC or DYN" "$([[ $type == EXEC || $type == DYN ]] && echo yes || echo "$type")" yes
check "segment types" "$segments" "GNU_STACK LOAD NOTE "
check "writable LOAD segments" "$(awk '$1 == "LOAD" && $(NF - 1) ~ /W/' <<<"$headers")" ""
# Code and table in one mapping: each further segment costs a mapping and,
# at a random base, page faults on every run.
check "LOAD segments: one, read-only and executable" \
    "$(awk '$1 == "LOAD" { flags = ""; for (i = 7; i < NF; i++) flags = flags $i; print flags }' \
        <<<"$headers" | tr '\n' ' ')" "RE "
check "executable stack" "$(awk '$1 == "GNU_STACK" && $(NF - 1) ~ /E/' <<<"$headers")" ""
check "initialiser and TLS sections" \
    "$(grep -oE '\.(preinit_array|init_array|fini_array|init|fini|tdata|tbss|dynamic|interp)\b' \
        <<<"$headers")" ""
check "relocations" "$(readelf -W --relocs "$binary" | grep -v "^ *Offset" | head -3)" \
    $'\nThere are no relocations in this file.'
entry=$(sed -n 's/^ *Entry point address: *0x\([0-9a-f]*\)/\1/p' <<<"$headers")
start=$(nm "$binary" | awk '$3 == "_start" && $2 == "T" { print $1 }')
check "entry point is our _start" "$((16#${entry:-0}))" "$((16#${start:-1}))"
check "undefined symbols" "$(nm --undefined-only "$binary")" ""

finish
