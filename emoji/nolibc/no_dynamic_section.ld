/* Added to the linker's own script for the position-independent emoji: with
   no relocation to apply and no loader to read them, the dynamic section and
   its symbol tables would only be a writable segment that nothing uses. */
SECTIONS {
    /DISCARD/ : { *(.dynamic) *(.dynsym) *(.dynstr) *(.gnu.hash) *(.hash) *(.interp) }
}
INSERT BEFORE .text;
