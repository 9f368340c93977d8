; A 2K game doubled into 4K: both halves the same to the byte.
        include bank.inc
        MAC HALF
        ORG {1}
        RORG $F800
        sei
        cld
        ldx #$FF
        txs
        sta $80
        BANK_END {1} + $800, $10000, $F800
        ENDM
        HALF 0
        HALF $800
