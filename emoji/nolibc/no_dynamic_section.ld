/* Added to the linker's own script for the position-independent emoji: with
   no relocation to apply and no loader to read them, the dynamic section and
   its symbol tables would only be a writable segment that nothing uses. */
SECTIONS {
    /DISCARD/ : { *(.dynamic) *(.dynsym) *(.dynstr) *(.gnu.hash) *(.hash) *(.interp) }
}
INSERT BEFORE .text;
/* The AArch64 linker makes a global offset table for every position-
   independent binary, here holding only its reserved entries, which nothing
   reads: read-only, it stays in the one segment. An entry that something did
   read would come with a relocation, which tests/nolibc_elf_test.sh rejects. */
SECTIONS {
    .got (READONLY) : { *(.got) *(.igot) }
    .got.plt (READONLY) : { *(.got.plt) *(.igot.plt) }
}
INSERT AFTER .rodata;
