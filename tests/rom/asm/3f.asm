; Tigervision, 8K: STA $3F picks a 2K bank.
        include bank.inc
        BANK_START $0, $F800
        lda #1
        sta $3F
        lda #2
        sta $3F
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $2000, $800, $F800
