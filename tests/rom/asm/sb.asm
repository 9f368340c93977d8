; SUPERbank, 256K: LDA $0800,X picks a bank.
        include bank.inc
        BANK_START $0, $F000
        lda $0800,x
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $40000, $1000, $F000
