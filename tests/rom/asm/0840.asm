; EconoBanking 0840, 8K: LDA $0800 and $0840.
        include bank.inc
        BANK_START $0, $F000
        lda $0800
        nop
        lda $0800
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        lda $0840
        BANK_END $2000, $10000, $F000
