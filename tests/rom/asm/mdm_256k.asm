; Menu Driven Megacart, 256K: MDMC in its first 8K.
        include bank.inc
        BANK_START $0, $F000
        .byte "MDMC"
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $40000, $1000, $F000
