; CDF, 64K: the driver names itself three times.
        include bank.inc
        BANK_START $0, $F000
        ORG $100
        .byte "CDF"
        ORG $200
        .byte "CDF"
        ORG $300
        .byte "CDF"
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $10000, $1000, $F000
