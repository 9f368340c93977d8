; A movie cartridge: MVC and a zero at the very start.
        include bank.inc
        ORG 0
        .byte "MVC", 0
        BANK_START $4, $F004
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        BANK_END $2000, $10000, $F000
