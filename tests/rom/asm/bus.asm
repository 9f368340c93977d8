; BUS, 32K: the driver names itself twice.
        include bank.inc
        BANK_START $0, $F000
        ORG $100
        .byte "BUS"
        ORG $200
        .byte "BUS"
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $8000, $1000, $F000
