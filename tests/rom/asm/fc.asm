; Amiga's FC, 16K: three hotspots written one after another.
        include bank.inc
        BANK_START $0, $F000
        sta $1FF8
        lsr
        lsr
        sta $1FF9
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        BANK_END $2000, $10000, $F000
        BANK_START $2000, $F000
        BANK_END $3000, $10000, $F000
        BANK_START $3000, $F000
        BANK_END $4000, $10000, $F000
