; A program for the cartridge's ARM: an ELF file of 32-bit words, little-endian,
; for machine 40, the ARM; 8,392 bytes. The Stella of Debian 12 knows no such
; scheme and runs it by its size.
        processor 6502
        ORG 0
        .byte $7F, "ELF", 1, 1, 1, 0
        .byte 0, 0, 0, 0, 0, 0, 0, 0
        .word 1                 ; relocatable
        .word 40                ; the ARM
        .byte 1, 0, 0, 0
        ds 8392 - 24, 0
