; F8 with SuperChip RAM: every bank's first 256 bytes left to the RAM.
        include bank.inc
        ORG $0
        ds 256, $FF
        BANK_START $100, $F100
        sta $1000
        sta $1FF8
        BANK_END $1000, $10000, $F100
        ORG $1000
        ds 256, $FF
        BANK_START $1100, $F100
        sta $1000
        sta $1FF9
        BANK_END $2000, $10000, $F100
