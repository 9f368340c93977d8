; CPUWIZ's DF with RAM, 128K: DFSC at $FFF8.
        include bank.inc
        RAM_BANKS $0, $1F000
        ORG $1F000
        ds 256, $FF
        BANK_START $1F100, $F100
        ORG $1FFF8
        .byte "DFSC"
        BANK_END $20000, $10000, $F100
