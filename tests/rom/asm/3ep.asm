; 3E+, 8K: its TJ3E tag.
        include bank.inc
        EMPTY_BANKS $0, $1800, $800, $F800
        BANK_START $1800, $F800
        .byte "TJ3E"
        BANK_END $2000, $10000, $F800
