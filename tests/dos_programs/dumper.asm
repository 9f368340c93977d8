; Writes a dump where its tail's last word says: 4096 bytes, byte i holding
; (i * 7 + 3) mod 256. Prints "DUMPED" and ends with 0; "CANNOT WRITE" and 2
; when DOS refuses. With -DSTALL it writes the first half, closes the file,
; prints "WAITING" and waits thirty seconds before it ends: a tool ended from
; outside while it reads the cartridge, its dump cut short.
%ifdef STALL
%define WRITTEN dump_size / 2
%else
%define WRITTEN dump_size
%endif
%include "program.inc"

main:
        call    take_file_name
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .cannot
        mov     bx, ax
        mov     di, buffer
        xor     cx, cx
.fill:  mov     al, cl
        mov     ah, 7
        mul     ah
        add     al, 3
        stosb
        inc     cx
        cmp     cx, dump_size
        jb      .fill
        mov     ah, 40h
        mov     cx, WRITTEN
        mov     dx, buffer
        int     21h
        jc      .cannot
        mov     ah, 3Eh
        int     21h
%ifdef STALL
        mov     dx, waiting
        call    put_text
        mov     cx, 546
        call    wait_ticks
%endif
        mov     dx, dumped
        call    put_text
        mov     al, 0
        jmp     exit_with
.cannot:
        mov     dx, cannot
        jmp     fail_with

dumped          db 'DUMPED', 13, 10, '$'
waiting         db 'WAITING', 13, 10, '$'
cannot          db 'CANNOT WRITE', 13, 10, '$'
dump_size       equ 4096
buffer          times dump_size db 0
%include "program_end.inc"
