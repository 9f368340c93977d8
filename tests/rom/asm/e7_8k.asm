; M-Network's E7 in 8K.
        include bank.inc
        BANK_START $0, $F800
        lda $FFE4
        BANK_END $800, $10000, $F800
        BANK_START $800, $F800
        BANK_END $1000, $10000, $F800
        BANK_START $1000, $F800
        BANK_END $1800, $10000, $F800
        BANK_START $1800, $F800
        BANK_END $2000, $10000, $F800
