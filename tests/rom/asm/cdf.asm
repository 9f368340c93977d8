; CDFJ, 32K: the driver names itself three times.
        include bank.inc
        BANK_START $0, $F000
        ORG $100
        .byte "CDFJ"
        ORG $200
        .byte "CDFJ"
        ORG $300
        .byte "CDFJ"
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $8000, $1000, $F000
