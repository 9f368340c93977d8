; Reads the file its tail's last word names and prints its CRC-32 and size,
; in hexadecimal: "CRC32 1A2B3C4D SIZE 00000800". Ends with 2 when it cannot
; open the file.
%include "program.inc"

main:
        call    take_file_name
        mov     ax, 3D00h
        int     21h
        jc      .cannot
        mov     bx, ax
        mov     ebp, 0FFFFFFFFh         ; the CRC
        xor     esi, esi                ; the size
.read:  mov     ah, 3Fh
        mov     cx, buffer_size
        mov     dx, buffer
        int     21h
        jc      .cannot
        test    ax, ax
        jz      .done
        movzx   eax, ax
        add     esi, eax
        mov     cx, ax
        mov     di, buffer
.byte:  movzx   eax, byte [di]
        inc     di
        xor     ebp, eax
        mov     dx, 8
.bit:   shr     ebp, 1
        jnc     .even
        xor     ebp, 0EDB88320h
.even:  dec     dx
        jnz     .bit
        loop    .byte
        jmp     .read
.done:  mov     ah, 3Eh
        int     21h
        mov     dx, lead_crc
        call    put_text
        mov     eax, ebp
        not     eax
        call    put_hex32
        mov     dx, lead_size
        call    put_text
        mov     eax, esi
        call    put_hex32
        mov     dx, crlf
        call    put_text
        mov     al, 0
        jmp     exit_with
.cannot:
        mov     dx, cannot
        jmp     fail_with

lead_crc        db 'CRC32 $'
lead_size       db ' SIZE $'
cannot          db 'CANNOT READ', 13, 10, '$'
buffer_size     equ 4096
buffer          times buffer_size db 0
%include "program_end.inc"
