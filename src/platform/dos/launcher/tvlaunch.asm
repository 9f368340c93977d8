; TVLAUNCH.COM: starts the transfer tool inside a DOS emulator with its tail
; exactly as Tolvane composed it.
;
; An emulator's shell puts a blank in front of a tail typed after a program's
; name, so the tool is not typed there: the shell starts this launcher, whose
; own tail names the directory of its control files, and the launcher starts
; the tool with function 4B00h and a tail block it reads whole from the control
; file. It fetches how the tool ended with function 4Dh and writes it to a
; status file, which is the host's only word on whether the tool ran.
;
; In that directory:
;   LAUNCH.DAT  written by the host, 257 bytes:
;                 0    the program's DOS path, NUL-terminated
;                 128  the tail block: length, characters, 0Dh
;                 256  flags: bit 0 the tool's handles 1 and 2 go to OUTPUT.LOG,
;                      each write committed for the host to read at once;
;                      bit 1 its handle 0 reads NUL
;   OUTPUT.LOG  what the tool printed, with flag bit 0
;   STATUS.DAT  written here, 5 bytes: 'T', 'V', the state, two values:
;                 'S' 0 0          the tool is being started
;                 'E' error 0      DOS refused to start it (4B00h's error)
;                 'X' code how     it ended: 4Dh's AL (exit code) and AH
;                                  (0 normal, 1 Ctrl+C, 2 critical error, 3 resident)
;                 'C' 0 0          the control file could not be read
cpu 386
org 100h

FLAG_LOG        equ 1
FLAG_NUL_INPUT  equ 2
CONTROL_SIZE    equ 257

start:
        mov     sp, stack_top
        call    take_control_directory
        ; Memory beyond the launcher is the tool's.
        mov     bx, (image_end - start + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h

        call    read_control
        jc      .no_control
        mov     byte [status_state], 'S'
        call    write_status
        call    redirect_handles
        call    parse_fcbs
        call    run_tool
        call    restore_int21
        call    write_status
        mov     ax, 4C00h
        int     21h
.no_control:
        mov     byte [status_state], 'C'
        call    write_status
        mov     ax, 4C01h
        int     21h

; The launcher's own tail, blanks skipped: the control directory, ending in '\'.
take_control_directory:
        mov     si, 81h
        mov     di, control_dir
        mov     cx, control_dir_max
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
.copy:  cmp     al, 0Dh
        je      .done
        cmp     al, ' '
        je      .done
        stosb
        lodsb
        loop    .copy
.done:  mov     [control_dir_end], di
        ret

; SI: a file name; leaves its full path in path_buffer, DX pointing at it.
make_path:
        push    si
        mov     si, control_dir
        mov     di, path_buffer
        mov     cx, [control_dir_end]
        sub     cx, control_dir
        rep     movsb
        pop     si
.name:  lodsb
        stosb
        test    al, al
        jnz     .name
        mov     dx, path_buffer
        ret

; SI: a file name; creates that file in the control directory (function 3Ch):
; AX its handle, or CF set.
create_in_control:
        call    make_path
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        ret

; CF set when the control file is missing or short.
read_control:
        mov     si, name_control
        call    make_path
        mov     ax, 3D00h
        int     21h
        jc      .done
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, CONTROL_SIZE
        mov     dx, control
        int     21h
        pushf
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        popf
        jc      .done
        cmp     ax, CONTROL_SIZE
        jae     .done               ; CF clear: whole
        stc
.done:  ret

; The tool's standard handles, as the flags ask; handles are inherited.
redirect_handles:
        test    byte [control_flags], FLAG_NUL_INPUT
        jz      .output
        mov     dx, name_nul
        mov     ax, 3D00h
        int     21h
        jc      .output
        mov     bx, ax
        xor     cx, cx
        mov     ah, 46h
        int     21h
        mov     ah, 3Eh
        int     21h
.output:
        test    byte [control_flags], FLAG_LOG
        jz      .done
        mov     si, name_log
        call    create_in_control
        jc      .done
        mov     bx, ax
        mov     cx, 1
        mov     ah, 46h
        int     21h
        mov     cx, 2
        mov     ah, 46h
        int     21h
        mov     ah, 3Eh
        int     21h
        ; Each output call is followed by a commit, so that the host sees it now.
        mov     ax, 3521h
        int     21h
        mov     [old_int21], bx
        mov     [old_int21 + 2], es
        mov     ax, 2521h
        mov     dx, int21_commits
        int     21h
        mov     byte [hooked], 1
.done:  push    cs
        pop     es
        ret

; The two default FCBs from the tail's first two words, as COMMAND.COM fills them.
parse_fcbs:
        mov     si, control_tail + 1
        mov     di, fcb1
        mov     ax, 2901h
        int     21h
        mov     di, fcb2
        mov     ax, 2901h
        int     21h
        ret

run_tool:
        mov     [param_tail + 2], cs
        mov     [param_fcb1 + 2], cs
        mov     [param_fcb2 + 2], cs
        mov     [saved_sp], sp
        mov     [saved_ss], ss
        mov     bx, param_block
        mov     dx, control             ; the program's path
        mov     ax, 4B00h
        int     21h
        cli
        mov     ss, [cs:saved_ss]
        mov     sp, [cs:saved_sp]
        sti
        push    cs
        pop     ds
        push    cs
        pop     es
        jc      .refused
        mov     ah, 4Dh
        int     21h
        mov     byte [status_state], 'X'
        mov     [status_values], ax
        ret
.refused:
        mov     byte [status_state], 'E'
        mov     [status_values], al
        mov     byte [status_values + 1], 0
        ret

restore_int21:
        cmp     byte [hooked], 0
        je      .done
        push    ds
        lds     dx, [old_int21]
        mov     ax, 2521h
        int     21h
        pop     ds
.done:  ret

write_status:
        mov     si, name_status
        call    create_in_control
        jc      .done
        mov     bx, ax
        mov     ah, 40h
        mov     cx, status_size
        mov     dx, status
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  ret

; INT 21h while the tool runs: console and handle 1 or 2 output, then a commit
; and a seek to where the file is (DOSBox writes its files out on a seek, not
; on a commit); the caller gets the output call's own registers and flags.
int21_commits:
        cmp     ah, 40h
        je      .handle
        cmp     ah, 02h
        je      .output
        cmp     ah, 06h
        je      .output
        cmp     ah, 09h
        je      .output
        jmp     far [cs:old_int21]
.handle:
        cmp     bx, 1
        je      .output
        cmp     bx, 2
        je      .output
        jmp     far [cs:old_int21]
.output:
        pushf
        call    far [cs:old_int21]
        pushf
        push    ax
        push    bx
        push    cx
        push    dx
        mov     bx, 1
        mov     ah, 68h
        pushf
        call    far [cs:old_int21]
        mov     ax, 4201h
        mov     bx, 1
        xor     cx, cx
        xor     dx, dx
        pushf
        call    far [cs:old_int21]
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        popf
        retf    2

name_control    db 'LAUNCH.DAT', 0
name_log        db 'OUTPUT.LOG', 0
name_status     db 'STATUS.DAT', 0
name_nul        db 'NUL', 0

status          db 'TV'
status_state    db 0
status_values   dw 0
status_size     equ $ - status

param_block     dw 0                    ; the launcher's environment
param_tail      dw control_tail, 0
param_fcb1      dw fcb1, 0
param_fcb2      dw fcb2, 0

hooked          db 0
old_int21       dd 0
saved_sp        dw 0
saved_ss        dw 0
control_dir_end dw control_dir

control_dir_max equ 64
control_dir     times control_dir_max db 0
path_buffer     times control_dir_max + 16 db 0
fcb1            times 37 db 0
fcb2            times 37 db 0
control         times 128 db 0          ; the program's DOS path
control_tail    times 128 db 0
control_flags   db 0

align 2
                times 512 db 0
stack_top:
image_end:
