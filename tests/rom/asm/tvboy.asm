; TV Boy, 512K: its menu's STA ($82),Y; JMP ($FFFC) at $403 of the image.
        include bank.inc
        BANK_START $0, $F000
        ORG $403
        RORG $F403
        sta ($82),y
        jmp ($FFFC)
        BANK_END $1000, $10000, $F000
        EMPTY_BANKS $1000, $80000, $1000, $F000
