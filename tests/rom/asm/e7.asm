; M-Network's E7, 16K: 2K slices by $1FE0-$1FE7.
        include bank.inc
        BANK_START $0, $F800
        sta $1FE7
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
        BANK_START $3000, $F800
        BANK_END $3800, $10000, $F800
        BANK_START $3800, $F800
        BANK_END $4000, $10000, $F800
