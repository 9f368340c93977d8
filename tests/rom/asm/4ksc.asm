; 4K with RAM: a blank first page for the RAM and SC below the vectors.
        include bank.inc
        ORG 0
        ds 256, $FF
        BANK_START $100, $F100
        lda $F080
        ORG $FFA
        .byte "SC"
        BANK_END $1000, $10000, $F100
