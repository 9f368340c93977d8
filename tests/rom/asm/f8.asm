; F8: two banks of 4K, switched at $1FF8/$1FF9.
        include bank.inc
        BANK_START $0, $F000
        sta $1FF8
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        sta $1FF9
        BANK_END $2000, $10000, $F000
