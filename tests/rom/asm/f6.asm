; F6: four banks of 4K.
        include bank.inc
        BANK_START $0, $F000
        sta $1FF6
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        sta $1FF7
        BANK_END $2000, $10000, $F000
        BANK_START $2000, $F000
        sta $1FF8
        BANK_END $3000, $10000, $F000
        BANK_START $3000, $F000
        sta $1FF9
        BANK_END $4000, $10000, $F000
