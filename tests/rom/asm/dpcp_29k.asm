; DPC+ at 29K, as the older Harmony builds write it.
        include bank.inc
        EMPTY_BANKS $0, $7000, $1000, $F000
        ORG $73FF
        .byte 0
