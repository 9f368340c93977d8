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
        BANK_START $8000, $F800
        BANK_END $8800, $10000, $F800
        BANK_START $8800, $F800
        BANK_END $9000, $10000, $F800
        BANK_START $9000, $F800
        BANK_END $9800, $10000, $F800
        BANK_START $9800, $F800
        BANK_END $A000, $10000, $F800
        BANK_START $A000, $F800
        BANK_END $A800, $10000, $F800
        BANK_START $A800, $F800
        BANK_END $B000, $10000, $F800
        BANK_START $B000, $F800
        BANK_END $B800, $10000, $F800
        BANK_START $B800, $F800
        BANK_END $C000, $10000, $F800
        BANK_START $C000, $F800
        BANK_END $C800, $10000, $F800
        BANK_START $C800, $F800
        BANK_END $D000, $10000, $F800
        BANK_START $D000, $F800
        BANK_END $D800, $10000, $F800
        BANK_START $D800, $F800
        BANK_END $E000, $10000, $F800
        BANK_START $E000, $F800
        BANK_END $E800, $10000, $F800
        BANK_START $E800, $F800
        BANK_END $F000, $10000, $F800
        BANK_START $F000, $F800
        BANK_END $F800, $10000, $F800
        BANK_START $F800, $F800
        .byte "3EX"
        BANK_END $10000, $10000, $F800
