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
        BANK_START $800, $F800
        BANK_END $1000, $10000, $F800
        BANK_START $1000, $F800
        BANK_END $1800, $10000, $F800
        BANK_START $1800, $F800
        BANK_END $2000, $10000, $F800
        BANK_START $2000, $F800
        BANK_END $2800, $10000, $F800
        BANK_START $2800, $F800
        BANK_END $3000, $10000, $F800
        BANK_START $3000, $F800
        BANK_END $3800, $10000, $F800
        BANK_START $3800, $F800
        BANK_END $4000, $10000, $F800
        BANK_START $4000, $F800
        BANK_END $4800, $10000, $F800
        BANK_START $4800, $F800
        BANK_END $5000, $10000, $F800
        BANK_START $5000, $F800
        BANK_END $5800, $10000, $F800
        BANK_START $5800, $F800
        BANK_END $6000, $10000, $F800
        BANK_START $6000, $F800
        BANK_END $6800, $10000, $F800
        BANK_START $6800, $F800
        BANK_END $7000, $10000, $F800
        BANK_START $7000, $F800
        BANK_END $7800, $10000, $F800
        BANK_START $7800, $F800
        BANK_END $8000, $10000, $F800
