; Homestar's EF with RAM, 64K: EFSC at $FFF8.
        include bank.inc
        RAM_BANKS $0, $F000
        ORG $F000
        ds 256, $FF
        BANK_START $F100, $F100
        ORG $FFF8
        .byte "EFSC"
        BANK_END $10000, $10000, $F100
