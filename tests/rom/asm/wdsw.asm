; Pink Panther as its bad dumps are: 8K and three bytes more.
        include bank.inc
        BANK_START $0, $F000
        lda $39
        jmp $F000
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        BANK_END $2000, $10000, $F000
        .byte 0, 0, 0
