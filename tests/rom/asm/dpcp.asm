; DPC+, 32K: the ARM driver names itself twice.
        include bank.inc
        BANK_START $0, $F000
        ORG $100
        .byte "DPC+"
        ORG $200
        .byte "DPC+"
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        BANK_END $2000, $10000, $F000
        BANK_START $2000, $F000
        BANK_END $3000, $10000, $F000
        BANK_START $3000, $F000
        BANK_END $4000, $10000, $F000
        BANK_START $4000, $F000
        BANK_END $5000, $10000, $F000
        BANK_START $5000, $F000
        BANK_END $6000, $10000, $F000
        BANK_START $6000, $F000
        BANK_END $7000, $10000, $F000
        BANK_START $7000, $F000
        BANK_END $8000, $10000, $F000
