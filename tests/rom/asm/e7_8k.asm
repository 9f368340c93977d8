; M-Network's E7 in 8K.
        include bank.inc
        BANK_START $0, $F800
        lda $FFE4
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $2000, $800, $F800
