; Tigervision with RAM, 32K: STA $3F picks a ROM bank, STA $3E a RAM bank.
        include bank.inc
        BANK_START $0, $F800
        lda #1
        sta $3F
        lda #0
        sta $3E
        lda #2
        sta $3F
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $8000, $800, $F800
