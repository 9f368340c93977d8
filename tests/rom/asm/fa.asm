; CBS RAM Plus, 12K: three banks.
        include bank.inc
        ORG $0
        ds 512, $FF
        BANK_START $200, $F200
        sta $1FF8
        BANK_END $1000, $10000, $F200
        ORG $1000
        ds 512, $FF
        BANK_START $1200, $F200
        sta $1FF9
        BANK_END $2000, $10000, $F200
        ORG $2000
        ds 512, $FF
        BANK_START $2200, $F200
        sta $1FF10
        BANK_END $3000, $10000, $F200
