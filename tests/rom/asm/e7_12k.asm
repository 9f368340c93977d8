; M-Network's E7 in 12K.
        include bank.inc
        BANK_START $0, $F800
        lda $1FE5
        BANK_END $800, $10000, $F800
        BANK_START $800, $F800
        BANK_END $1000, $10000, $F800
        BANK_START $1000, $F800
        BANK_END $1800, $10000, $F800
        BANK_START $1800, $F800
        BANK_END $2000, $10000, $F800
        BANK_START $2000, $F800
        BANK_END $2800, $10000, $F800
        BANK_START $2800, $F800
        BANK_END $3000, $10000, $F800
