; Homestar's EF, 64K: bank 0 by NOP $FFE0.
        include bank.inc
        BANK_START $0, $F000
        nop $FFE0
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $10000, $1000, $F000
