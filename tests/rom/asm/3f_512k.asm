; Tigervision at its largest, 512K.
        include bank.inc
        BANK_START $0, $F800
        lda #1
        sta $3F
        lda #2
        sta $3F
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $7F800, $800, $F800
        BANK_START $7F800, $F800
        lda #1
        sta $3F
        lda #2
        sta $3F
        BANK_END $80000, $10000, $F800
