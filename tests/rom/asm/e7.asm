; M-Network's E7, 16K: 2K slices by $1FE0-$1FE7.
        include bank.inc
        BANK_START $0, $F800
        sta $1FE7
        BANK_END $800, $10000, $F800
        EMPTY_BANKS $800, $4000, $800, $F800
