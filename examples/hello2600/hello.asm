; hello2600: colour bars on the Atari 2600, in 4K.
; Assemble with `make` (dasm); `make flash` sends hello.bin with Tolvane,
; `make watch` sends it again each time it is assembled anew.

        processor 6502

; The few TIA registers this kernel touches.
VSYNC   = $00
VBLANK  = $01
WSYNC   = $02
COLUBK  = $09

; The colour of the top bar; each bar below it is two hues brighter.
; Change it, run `make`, and a running `make watch` sends the new image.
TOP_COLOUR = $46

; Scan lines of an NTSC frame.
VSYNC_LINES    = 3
VBLANK_LINES   = 37
PICTURE_LINES  = 192
OVERSCAN_LINES = 30
BAR_LINES      = 16

        seg code
        org $F000

Reset:
        sei
        cld
        ldx #0
        txa
ClearMemory:                    ; RAM and the TIA's registers, $00-$FF
        dex
        txs
        pha
        bne ClearMemory
        ldx #$FF
        txs

Frame:
        lda #2
        sta VBLANK              ; beam off
        sta VSYNC
        ldx #VSYNC_LINES
VsyncLoop:
        sta WSYNC
        dex
        bne VsyncLoop
        lda #0
        sta VSYNC

        ldx #VBLANK_LINES
VblankLoop:
        sta WSYNC
        dex
        bne VblankLoop
        lda #0
        sta VBLANK              ; beam on

        ldy #TOP_COLOUR
        ldx #PICTURE_LINES
Picture:
        sta WSYNC
        sty COLUBK
        txa
        and #BAR_LINES-1
        bne SameBar
        iny                     ; the next bar, two hues on
        iny
SameBar:
        dex
        bne Picture

        lda #2
        sta VBLANK
        ldx #OVERSCAN_LINES
OverscanLoop:
        sta WSYNC
        dex
        bne OverscanLoop
        jmp Frame

        org $FFFA
        .word Reset             ; NMI
        .word Reset             ; RESET
        .word Reset             ; IRQ
