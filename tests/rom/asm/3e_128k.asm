; Tigervision with RAM, 128K.
        include bank.inc
        BANK_START $0, $F800
        lda #1
        sta $3F
        lda #0
        sta $3E
        lda #2
        sta $3F
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $20000, $800, $F800
