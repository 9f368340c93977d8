; Parker Brothers' E0: 1K slices chosen by $1FE0-$1FF7.
        include bank.inc
        BANK_START $0, $F000
        sta $1FE0
        lda $1FE9
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        BANK_END $2000, $10000, $F000
