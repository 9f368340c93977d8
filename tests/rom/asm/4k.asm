; 4K: one bank of 4K.
        include bank.inc
        BANK_START $0, $F000
        BANK_END $1000, $10000, $F000
