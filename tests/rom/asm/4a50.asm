; 4A50, 64K: $4A50 at the NMI vector.
        include bank.inc
        EMPTY_BANKS $0, $F000, $1000, $F000
        BANK_START $F000, $F000
        ORG $FFFA
        .word $4A50
        BANK_END $10000, $10000, $F000
