; Pitfall II's DPC: 8K of program and 2K of display data.
        include bank.inc
        BANK_START $0, $F000
        lda $1008
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        lda $1008
        BANK_END $2000, $10000, $F000
        ORG $27FF
        .byte 0
