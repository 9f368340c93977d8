; Amiga's FC, 16K: three hotspots written one after another.
        include bank.inc
        BANK_START $0, $F000
        sta $1FF8
        lsr
        lsr
        sta $1FF9
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $4000, $1000, $F000
