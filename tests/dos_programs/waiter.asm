; Prints "WAITING", then waits WAIT_TICKS of the BIOS clock (18.2 a second;
; about two seconds unless told) before it prints "DONE": what it printed
; first must show while it still runs.
%ifndef WAIT_TICKS
%define WAIT_TICKS 36
%endif
%include "program.inc"

main:
        mov     dx, waiting
        call    put_text
        mov     cx, WAIT_TICKS
        call    wait_ticks
        mov     dx, done
        call    put_text
        mov     al, 0
        jmp     exit_with

waiting         db 'WAITING', 13, 10, '$'
done            db 'DONE', 13, 10, '$'
%include "program_end.inc"
