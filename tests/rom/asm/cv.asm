; CommaVid: 2K of ROM, its RAM written through $F400,Y.
        include bank.inc
        BANK_START $0, $F800
        ldy #0
        sta $F400,y
        BANK_END $800, $10000, $F800
