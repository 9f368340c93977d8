; 5,000 bytes: a size no scheme has, a 4K image as far as its size tells.
        include bank.inc
        BANK_START $0, $F000
        BANK_END $1000, $10000, $F000
        ORG $1387
        .byte 0
