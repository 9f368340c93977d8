; Prints its command tail as DOS handed it, byte by byte in hexadecimal from
; the length at PSP:80h to the 0Dh after the text, and ends with EXIT_CODE.
%ifndef EXIT_CODE
%define EXIT_CODE 0
%endif
%include "program.inc"

main:
        mov     dx, lead
        call    put_text
        push    ds
        mov     ds, [psp_segment]
        xor     cx, cx
        mov     cl, [80h]
        add     cx, 2                   ; the length byte and the 0Dh
        mov     si, 80h
.next:  lodsb
        call    put_hex8
        loop    .next
        pop     ds
        mov     dx, crlf
        call    put_text
        mov     al, EXIT_CODE
        jmp     exit_with

lead            db 'TAIL $'
%include "program_end.inc"
