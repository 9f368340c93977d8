; Supercharger: a 6K load for its RAM.
        include bank.inc
        BANK_START $0, $F800
        BANK_END $800, $10000, $F800
        BANK_START $800, $F800
        BANK_END $1000, $10000, $F800
        BANK_START $1000, $F800
        BANK_END $1800, $10000, $F800
