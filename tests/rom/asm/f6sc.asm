; F6 with SuperChip RAM.
        include bank.inc
        ORG $0
        ds 256, $FF
        BANK_START $100, $F100
        sta $1000
        sta $1FF6
        BANK_END $1000, $10000, $F100
        ORG $1000
        ds 256, $FF
        BANK_START $1100, $F100
        sta $1000
        sta $1FF7
        BANK_END $2000, $10000, $F100
        ORG $2000
        ds 256, $FF
        BANK_START $2100, $F100
        sta $1000
        sta $1FF8
        BANK_END $3000, $10000, $F100
        ORG $3000
        ds 256, $FF
        BANK_START $3100, $F100
        sta $1000
        sta $1FF9
        BANK_END $4000, $10000, $F100
