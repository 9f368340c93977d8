; Chetiry, 32K: its tag.
        include bank.inc
        BANK_START $0, $F000
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        .byte "LENIN"
        BANK_END $2000, $10000, $F000
        EMPTY_BANKS $2000, $8000, $1000, $F000
