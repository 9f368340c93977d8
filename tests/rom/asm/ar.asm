; Supercharger: a 6K load for its RAM.
        include bank.inc
        EMPTY_BANKS $0, $1800, $800, $F800
