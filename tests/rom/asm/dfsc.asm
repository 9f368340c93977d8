; CPUWIZ's DF with RAM, 128K: DFSC at $FFF8.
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
        BANK_END $10000, $10000, $F100
        ORG $10000
        ds 256, $FF
        BANK_START $10100, $F100
        BANK_END $11000, $10000, $F100
        ORG $11000
        ds 256, $FF
        BANK_START $11100, $F100
        BANK_END $12000, $10000, $F100
        ORG $12000
        ds 256, $FF
        BANK_START $12100, $F100
        BANK_END $13000, $10000, $F100
        ORG $13000
        ds 256, $FF
        BANK_START $13100, $F100
        BANK_END $14000, $10000, $F100
        ORG $14000
        ds 256, $FF
        BANK_START $14100, $F100
        BANK_END $15000, $10000, $F100
        ORG $15000
        ds 256, $FF
        BANK_START $15100, $F100
        BANK_END $16000, $10000, $F100
        ORG $16000
        ds 256, $FF
        BANK_START $16100, $F100
        BANK_END $17000, $10000, $F100
        ORG $17000
        ds 256, $FF
        BANK_START $17100, $F100
        BANK_END $18000, $10000, $F100
        ORG $18000
        ds 256, $FF
        BANK_START $18100, $F100
        BANK_END $19000, $10000, $F100
        ORG $19000
        ds 256, $FF
        BANK_START $19100, $F100
        BANK_END $1A000, $10000, $F100
        ORG $1A000
        ds 256, $FF
        BANK_START $1A100, $F100
        BANK_END $1B000, $10000, $F100
        ORG $1B000
        ds 256, $FF
        BANK_START $1B100, $F100
        BANK_END $1C000, $10000, $F100
        ORG $1C000
        ds 256, $FF
        BANK_START $1C100, $F100
        BANK_END $1D000, $10000, $F100
        ORG $1D000
        ds 256, $FF
        BANK_START $1D100, $F100
        BANK_END $1E000, $10000, $F100
        ORG $1E000
        ds 256, $FF
        BANK_START $1E100, $F100
        BANK_END $1F000, $10000, $F100
        ORG $1F000
        ds 256, $FF
        BANK_START $1F100, $F100
        ORG $1FFF8
        .byte "DFSC"
        BANK_END $20000, $10000, $F100
