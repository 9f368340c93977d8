; CPUWIZ's BF with RAM, 256K: BFSC at $FFF8.
        include bank.inc
        RAM_BANKS $0, $3F000
        ORG $3F000
        ds 256, $FF
        BANK_START $3F100, $F100
        ORG $3FFF8
        .byte "BFSC"
        BANK_END $40000, $10000, $F100
