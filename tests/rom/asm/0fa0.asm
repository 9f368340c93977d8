; Fotomania's 0FA0, 8K: bank 1 by BIT $FC0.
        include bank.inc
        BANK_START $0, $F000
        bit $FC0
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        bit $FA0
        BANK_END $2000, $10000, $F000
