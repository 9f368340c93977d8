; CBS RAM Plus on the Harmony, 24K.
        include bank.inc
        ORG $0
        ds 256, $FF
        BANK_START $100, $F100
        sta $1FF5
        BANK_END $1000, $10000, $F100
        ORG $1000
        ds 256, $FF
        BANK_START $1100, $F100
        sta $1FF6
        BANK_END $2000, $10000, $F100
        ORG $2000
        ds 256, $FF
        BANK_START $2100, $F100
        sta $1FF7
        BANK_END $3000, $10000, $F100
        ORG $3000
        ds 256, $FF
        BANK_START $3100, $F100
        sta $1FF8
        BANK_END $4000, $10000, $F100
        ORG $4000
        ds 256, $FF
        BANK_START $4100, $F100
        sta $1FF9
        BANK_END $5000, $10000, $F100
        ORG $5000
        ds 256, $FF
        BANK_START $5100, $F100
        sta $1FF10
        BANK_END $6000, $10000, $F100
