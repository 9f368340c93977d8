; Megaboy's F0: sixteen banks of 4K.
        include bank.inc
        BANK_START $0, $F000
        sta $1FF0
        BANK_END $1000, $10000, $F000
        BANK_START $1000, $F000
        sta $1FF0
        BANK_END $2000, $10000, $F000
        BANK_START $2000, $F000
        sta $1FF0
        BANK_END $3000, $10000, $F000
        BANK_START $3000, $F000
        sta $1FF0
        BANK_END $4000, $10000, $F000
        BANK_START $4000, $F000
        sta $1FF0
        BANK_END $5000, $10000, $F000
        BANK_START $5000, $F000
        sta $1FF0
        BANK_END $6000, $10000, $F000
        BANK_START $6000, $F000
        sta $1FF0
        BANK_END $7000, $10000, $F000
        BANK_START $7000, $F000
        sta $1FF0
        BANK_END $8000, $10000, $F000
        BANK_START $8000, $F000
        sta $1FF0
        BANK_END $9000, $10000, $F000
        BANK_START $9000, $F000
        sta $1FF0
        BANK_END $A000, $10000, $F000
        BANK_START $A000, $F000
        sta $1FF0
        BANK_END $B000, $10000, $F000
        BANK_START $B000, $F000
        sta $1FF0
        BANK_END $C000, $10000, $F000
        BANK_START $C000, $F000
        sta $1FF0
        BANK_END $D000, $10000, $F000
        BANK_START $D000, $F000
        sta $1FF0
        BANK_END $E000, $10000, $F000
        BANK_START $E000, $F000
        sta $1FF0
        BANK_END $F000, $10000, $F000
        BANK_START $F000, $F000
        sta $1FF0
        BANK_END $10000, $10000, $F000
