; Menu Driven Megacart, 512K: MDMC in its second bank, still within the first 8K.
        include bank.inc
        BANK_START $0, $F000
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        .byte "MDMC"
        BANK_END $2000, $10000, $F000
        EMPTY_BANKS $2000, $80000, $1000, $F000
