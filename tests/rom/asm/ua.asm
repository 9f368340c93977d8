; UA Ltd, 8K: bank 1 by touching $240.
        include bank.inc
        BANK_START $0, $F000
        sta $240
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        sta $220
        BANK_END $2000, $10000, $F000
