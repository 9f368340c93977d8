; Tigervision with RAM, 128K, as its own bank-switch tests are written: one
; STA $3F in all its code, and a RAM bank picked by STA $3E with LDA #0 after.
        include bank.inc
        BANK_START $0, $F800
        lda #1
        sta $3F
        sta $3E
        lda #0
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $20000, $800, $F800
