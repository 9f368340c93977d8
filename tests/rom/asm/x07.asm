; AtariAge's X07, 64K: banks by touching $080D-$08FD.
        include bank.inc
        BANK_START $0, $F000
        lda $081D
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $10000, $1000, $F000
