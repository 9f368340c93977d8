; CPUWIZ's DF, 128K: DFDF at $FFF8.
        include bank.inc
        EMPTY_BANKS $0, $1F000, $1000, $F000
        BANK_START $1F000, $F000
        ORG $1FFF8
        .byte "DFDF"
        BANK_END $20000, $10000, $F000
