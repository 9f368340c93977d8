; CPUWIZ's BF, 256K: BFBF at $FFF8.
        include bank.inc
        EMPTY_BANKS $0, $3F000, $1000, $F000
        BANK_START $3F000, $F000
        ORG $3FFF8
        .byte "BFBF"
        BANK_END $40000, $10000, $F000
