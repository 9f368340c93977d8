; A movie cartridge past every other scheme's size, 600K: the 8K of mvc.asm,
; then its frames.
        include mvc.asm
        ORG 600 * 1024 - 1
        .byte 0
