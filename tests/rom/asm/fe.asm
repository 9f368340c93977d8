; Activision's FE, 8K: banks change on the stack's JSR.
        include bank.inc
        BANK_START $0, $F000
        jsr $F000
        sty $D6
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        BANK_END $2000, $10000, $F000
