; CPUWIZ's BF with RAM, 256K: BFSC at $FFF8.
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
        BANK_END $20000, $10000, $F100
        ORG $20000
        ds 256, $FF
        BANK_START $20100, $F100
        BANK_END $21000, $10000, $F100
        ORG $21000
        ds 256, $FF
        BANK_START $21100, $F100
        BANK_END $22000, $10000, $F100
        ORG $22000
        ds 256, $FF
        BANK_START $22100, $F100
        BANK_END $23000, $10000, $F100
        ORG $23000
        ds 256, $FF
        BANK_START $23100, $F100
        BANK_END $24000, $10000, $F100
        ORG $24000
        ds 256, $FF
        BANK_START $24100, $F100
        BANK_END $25000, $10000, $F100
        ORG $25000
        ds 256, $FF
        BANK_START $25100, $F100
        BANK_END $26000, $10000, $F100
        ORG $26000
        ds 256, $FF
        BANK_START $26100, $F100
        BANK_END $27000, $10000, $F100
        ORG $27000
        ds 256, $FF
        BANK_START $27100, $F100
        BANK_END $28000, $10000, $F100
        ORG $28000
        ds 256, $FF
        BANK_START $28100, $F100
        BANK_END $29000, $10000, $F100
        ORG $29000
        ds 256, $FF
        BANK_START $29100, $F100
        BANK_END $2A000, $10000, $F100
        ORG $2A000
        ds 256, $FF
        BANK_START $2A100, $F100
        BANK_END $2B000, $10000, $F100
        ORG $2B000
        ds 256, $FF
        BANK_START $2B100, $F100
        BANK_END $2C000, $10000, $F100
        ORG $2C000
        ds 256, $FF
        BANK_START $2C100, $F100
        BANK_END $2D000, $10000, $F100
        ORG $2D000
        ds 256, $FF
        BANK_START $2D100, $F100
        BANK_END $2E000, $10000, $F100
        ORG $2E000
        ds 256, $FF
        BANK_START $2E100, $F100
        BANK_END $2F000, $10000, $F100
        ORG $2F000
        ds 256, $FF
        BANK_START $2F100, $F100
        BANK_END $30000, $10000, $F100
        ORG $30000
        ds 256, $FF
        BANK_START $30100, $F100
        BANK_END $31000, $10000, $F100
        ORG $31000
        ds 256, $FF
        BANK_START $31100, $F100
        BANK_END $32000, $10000, $F100
        ORG $32000
        ds 256, $FF
        BANK_START $32100, $F100
        BANK_END $33000, $10000, $F100
        ORG $33000
        ds 256, $FF
        BANK_START $33100, $F100
        BANK_END $34000, $10000, $F100
        ORG $34000
        ds 256, $FF
        BANK_START $34100, $F100
        BANK_END $35000, $10000, $F100
        ORG $35000
        ds 256, $FF
        BANK_START $35100, $F100
        BANK_END $36000, $10000, $F100
        ORG $36000
        ds 256, $FF
        BANK_START $36100, $F100
        BANK_END $37000, $10000, $F100
        ORG $37000
        ds 256, $FF
        BANK_START $37100, $F100
        BANK_END $38000, $10000, $F100
        ORG $38000
        ds 256, $FF
        BANK_START $38100, $F100
        BANK_END $39000, $10000, $F100
        ORG $39000
        ds 256, $FF
        BANK_START $39100, $F100
        BANK_END $3A000, $10000, $F100
        ORG $3A000
        ds 256, $FF
        BANK_START $3A100, $F100
        BANK_END $3B000, $10000, $F100
        ORG $3B000
        ds 256, $FF
        BANK_START $3B100, $F100
        BANK_END $3C000, $10000, $F100
        ORG $3C000
        ds 256, $FF
        BANK_START $3C100, $F100
        BANK_END $3D000, $10000, $F100
        ORG $3D000
        ds 256, $FF
        BANK_START $3D100, $F100
        BANK_END $3E000, $10000, $F100
        ORG $3E000
        ds 256, $FF
        BANK_START $3E100, $F100
        BANK_END $3F000, $10000, $F100
        ORG $3F000
        ds 256, $FF
        BANK_START $3F100, $F100
        ORG $3FFF8
        .byte "BFSC"
        BANK_END $40000, $10000, $F100
