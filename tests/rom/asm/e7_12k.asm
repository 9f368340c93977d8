; M-Network's E7 in 12K.
        include bank.inc
        BANK_START $0, $F800
        lda $1FE5
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $3000, $800, $F800
