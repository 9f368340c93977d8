; Tigervision with 256K of RAM, 64K: it names itself twice.
        include bank.inc
        BANK_START $0, $F800
        lda #1
        sta $3F
        lda #0
        sta $3E
        lda #2
        sta $3F
        jmp $F800
        .byte "3EX"
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $F800, $800, $F800
        BANK_START $F800, $F800
        .byte "3EX"
        BANK_END $10000, $10000, $F800
