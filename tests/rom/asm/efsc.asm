; Homestar's EF with RAM, 64K: EFSC at $FFF8.
        include bank.inc
        ORG $0
        ds 256, $FF
        BANK_START $100, $F100
        BANK_END $1000, $10000, $F100
        ORG $1000
        ds 256, $FF
        BANK_START $1100, $F100
        BANK_END $2000, $10000, $F100
        ORG $2000
        ds 256, $FF
        BANK_START $2100, $F100
        BANK_END $3000, $10000, $F100
        ORG $3000
        ds 256, $FF
        BANK_START $3100, $F100
        BANK_END $4000, $10000, $F100
        ORG $4000
        ds 256, $FF
        BANK_START $4100, $F100
        BANK_END $5000, $10000, $F100
        ORG $5000
        ds 256, $FF
        BANK_START $5100, $F100
        BANK_END $6000, $10000, $F100
        ORG $6000
        ds 256, $FF
        BANK_START $6100, $F100
        BANK_END $7000, $10000, $F100
        ORG $7000
        ds 256, $FF
        BANK_START $7100, $F100
        BANK_END $8000, $10000, $F100
        ORG $8000
        ds 256, $FF
        BANK_START $8100, $F100
        BANK_END $9000, $10000, $F100
        ORG $9000
        ds 256, $FF
        BANK_START $9100, $F100
        BANK_END $A000, $10000, $F100
        ORG $A000
        ds 256, $FF
        BANK_START $A100, $F100
        BANK_END $B000, $10000, $F100
        ORG $B000
        ds 256, $FF
        BANK_START $B100, $F100
        BANK_END $C000, $10000, $F100
        ORG $C000
        ds 256, $FF
        BANK_START $C100, $F100
        BANK_END $D000, $10000, $F100
        ORG $D000
        ds 256, $FF
        BANK_START $D100, $F100
        BANK_END $E000, $10000, $F100
        ORG $E000
        ds 256, $FF
        BANK_START $E100, $F100
        BANK_END $F000, $10000, $F100
        ORG $F000
        ds 256, $FF
        BANK_START $F100, $F100
        ORG $FFF8
        .byte "EFSC"
        BANK_END $10000, $10000, $F100
