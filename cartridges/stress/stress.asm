; The team's stress cartridge (Master System): a game-like load that keeps
; every part of the console busy on every frame.
;
;   - 64 zoomed 8 x 16 sprites (16 x 32 pixels) spread down the screen, about
;     ten on every line, most of them overlapping (collisions);
;   - a line interrupt every fourth line loads the next band's horizontal and
;     vertical scroll, so neighbouring bands show different name-table rows;
;   - each frame, under DI in the border: the whole sprite table, four
;     name-table rows (copied with LDIR from the level bank in slot 2, then
;     OTIR), two animated tiles, two cycling colours and the status row;
;   - slot 2: the level bank changes every fourth frame and is mapped again
;     before every row; the frame interrupt maps the tune bank and restores
;     the level bank;
;   - all four sound channels written every frame;
;   - the rest of each frame, a busy loop of ALU, indexed, CB and block
;     instructions whose checksum is shown on the status row.
;
; Image: 128 KiB. Bank 0 code; bank 1 tables, tiles, header; banks 2-5 level
; rows; bank 6 the tune; bank 7 unused.
;
; Status row (row 0): frame count, busy checksum, busy passes of the last
; frame, V counter when the border work ended, collision bits seen.

VDP_DATA:       equ 0BEh
VDP_CTRL:       equ 0BFh
VCOUNT:         equ 7Eh
PSG_PORT:       equ 7Fh

MAP_RAM_CTRL:   equ 0FFFCh
MAP_SLOT0:      equ 0FFFDh
MAP_SLOT1:      equ 0FFFEh
MAP_SLOT2:      equ 0FFFFh

NAME:           equ 3800h
SAT:            equ 3F00h
LEVEL_ROWS:     equ 8010h           ; the same place in banks 2 to 5
FIRST_LEVEL:    equ 2
LAST_LEVEL:     equ 5
TUNE_BANK:      equ 6
TUNE_STEPS:     equ 8010h
ROWS_PER_FRAME: equ 4
FIRST_ROW:      equ 2               ; rows 0 and 1 hold the status
ROW_COUNT:      equ 28
DIGIT_TILE:     equ 240
BLANK_TILE:     equ 239             ; never written: all colour 0
SPRITE_TILE:    equ 64
ANIM_TILE:      equ 1               ; tiles 1 and 2 turn every frame
BANDS:          equ 48
SINE_PAGE:      equ 40h             ; sine_x at 4000h
WAVE_PAGE:      equ 41h             ; wave_h at 4100h

; ------------------------------------------------------------ RAM
frame_flag:     equ 0C000h
frame_count:    equ 0C001h          ; word
busy_sum:       equ 0C003h          ; word
busy_passes:    equ 0C005h          ; word, this frame
shown_passes:   equ 0C007h          ; word, last frame
band_ptr:       equ 0C009h          ; word, next band for the line interrupt
band_front:     equ 0C010h          ; word, the band table of this frame
level_bank:     equ 0C00Bh
row_next:       equ 0C00Ch
border_end:     equ 0C00Dh
tune_pos:       equ 0C00Eh
hits:           equ 0C00Fh
work:           equ 0C020h          ; 32 bytes
work2:          equ 0C040h          ; 32 bytes
sat_y:          equ 0C100h          ; 64
sat_xt:         equ 0C140h          ; 128
row_buf:        equ 0C200h          ; 64
anim_buf:       equ 0C240h          ; 64
bands_a:        equ 0C300h          ; 48 x (h, v), two tables in turn
bands_b:        equ 0C380h

; ============================================================ bank 0
        org 0
        di
        im 1
        ld sp,0DFF0h
        jp start

        ds 38h-$, 0
        jp irq

        ds 66h-$, 0
; Pause button: nothing to pause here.
        retn

; Interrupt: gather the collision bit, then either the frame's work or the
; next band's scroll.
irq:
        push af
        push hl
        in a,(VDP_CTRL)
        ld h,a
        and 20h
        ld l,a
        ld a,(hits)
        or l
        ld (hits),a
        bit 7,h
        jr nz,frame_irq
        ld hl,(band_ptr)
        ld a,(hl)
        out (VDP_CTRL),a
        ld a,88h
        out (VDP_CTRL),a
        inc hl
        ld a,(hl)
        out (VDP_CTRL),a
        ld a,89h
        out (VDP_CTRL),a
        inc hl
        ld (band_ptr),hl
        pop hl
        pop af
        ei
        reti

frame_irq:
        push bc
        push de
        ld a,1
        ld (frame_flag),a
        ld hl,(frame_count)
        inc hl
        ld (frame_count),hl
        ld hl,(band_front)
        ld (band_ptr),hl
        xor a                   ; the top band is never scrolled
        out (VDP_CTRL),a
        ld a,88h
        out (VDP_CTRL),a
        xor a
        out (VDP_CTRL),a
        ld a,89h
        out (VDP_CTRL),a
        call tune_tick
        pop de
        pop bc
        pop hl
        pop af
        ei
        reti

; One step of the tune, from bank 6; the main program's bank comes back.
tune_tick:
        ld a,(MAP_SLOT2)        ; reads back the last value written
        push af
        ld a,TUNE_BANK
        ld (MAP_SLOT2),a
        ld a,(tune_pos)
        inc a
        ld (tune_pos),a
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,TUNE_STEPS
        add hl,de
        ld b,80h
        call tune_tone
        ld b,0A0h
        call tune_tone
        ld b,0C0h
        call tune_tone
        ld a,d                  ; channel 2 attenuation rides in its high byte
        ld b,0D0h
        call tune_high_nibble
        ld a,(hl)
        inc hl
        ld c,a
        and 07h
        or 0E0h
        out (PSG_PORT),a        ; noise control
        ld a,c
        ld b,0F0h
        call tune_high_nibble
        ld a,(hl)
        ld c,a
        and 0Fh
        or 90h
        out (PSG_PORT),a
        ld a,c
        ld b,0B0h
        call tune_high_nibble
        pop af
        ld (MAP_SLOT2),a
        ret

; The high nibble of a, with the latch bits in b, to the sound chip.
tune_high_nibble:
        rrca
        rrca
        rrca
        rrca
        and 0Fh
        or b
        out (PSG_PORT),a
        ret

; hl = period (low byte first, hl advances by 2), b = channel latch bits.
; Leaves the high byte in d.
tune_tone:
        ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        ld a,e
        and 0Fh
        or b
        out (PSG_PORT),a
        ld a,e
        rrca
        rrca
        rrca
        rrca
        and 0Fh
        ld c,a
        ld a,d
        and 03h
        rlca
        rlca
        rlca
        rlca
        or c
        out (PSG_PORT),a
        ret

; ------------------------------------------------------------ start-up
start:
        xor a
        ld (MAP_RAM_CTRL),a
        ld (MAP_SLOT0),a
        inc a
        ld (MAP_SLOT1),a
        ld a,FIRST_LEVEL
        ld (MAP_SLOT2),a
        ld hl,0C000h            ; clear RAM below the stack
        ld de,0C001h
        ld bc,1FEFh
        ld (hl),0
        ldir

        in a,(VDP_CTRL)
        ld hl,vdp_init
        ld b,vdp_init_end-vdp_init
        ld c,VDP_CTRL
        otir
        ld hl,0
        call vdp_waddr
        ld bc,4000h
clear_vram:
        xor a
        out (VDP_DATA),a
        dec bc
        ld a,b
        or c
        jr nz,clear_vram

        ld hl,0
        call vdp_caddr
        ld hl,palette_colours
        ld b,32
        ld c,VDP_DATA
        otir

        ld hl,0
        call vdp_waddr
        ld hl,tile_patterns
        ld bc,tile_patterns_end-tile_patterns
        call vdp_copy

        ld hl,DIGIT_TILE*32     ; digits in colour 15
        call vdp_waddr
        ld hl,digit_bits
        ld b,128
digit_loop:
        ld a,(hl)
        out (VDP_DATA),a
        out (VDP_DATA),a
        out (VDP_DATA),a
        out (VDP_DATA),a
        inc hl
        djnz digit_loop

        ld hl,NAME              ; status rows blank, the rest from the level
        call vdp_waddr
        ld b,64
blank_loop:
        ld a,BLANK_TILE
        out (VDP_DATA),a
        xor a
        out (VDP_DATA),a
        djnz blank_loop
        ld hl,LEVEL_ROWS+FIRST_ROW*64
        ld bc,(ROW_COUNT-FIRST_ROW)*64
        call vdp_copy

        ld hl,tile_patterns+ANIM_TILE*32
        ld de,anim_buf
        ld bc,64
        ldir
        ld a,FIRST_LEVEL
        ld (level_bank),a
        ld a,FIRST_ROW
        ld (row_next),a
        ld hl,work              ; a seed for the busy loop
        ld b,64
seed_loop:
        ld a,l
        rlca
        xor b
        ld (hl),a
        inc hl
        djnz seed_loop
        call move_sprites
        ld hl,bands_a
        ld (band_front),hl
        ld (band_ptr),hl
        call build_bands
        ei

; ------------------------------------------------------------ main loop
main_loop:
        call busy_pass
        ld hl,(busy_passes)
        inc hl
        ld (busy_passes),hl
        ld a,(frame_flag)
        or a
        jr z,main_loop
        xor a
        ld (frame_flag),a
        di
        call upload_sprites
        call upload_rows
        call upload_anim
        call cycle_colours
        call print_status
        in a,(VCOUNT)
        ld (border_end),a
        ei
        call move_sprites
        call turn_anim
        call build_bands
        ld hl,(busy_passes)
        ld (shown_passes),hl
        ld hl,0
        ld (busy_passes),hl
        jp main_loop

; ALU, indexed, CB and block work on RAM; the checksum ends up on screen.
busy_pass:
        ld ix,work
        ld iy,work2
        ld b,8                  ; short passes: the frame flag is seen soon
        ld hl,(busy_sum)
bp_loop:
        ld a,(ix+0)
        add a,(ix+1)
        xor (iy+3)
        ld (ix+0),a
        rlc (ix+1)
        ld a,(iy+0)
        adc a,l
        ld l,a
        ld a,h
        sbc a,(ix+2)
        ld h,a
        srl (iy+1)
        set 0,(iy+1)
        bit 3,(ix+0)
        jr z,bp_skip
        inc (iy+2)
bp_skip:
        rl c
        sra d
        rr e
        ld a,e
        and 7Fh
        add a,c
        ld e,a
        inc ix
        inc iy
        djnz bp_loop
        ld (busy_sum),hl
        ld hl,work
        ld de,work2
        ld bc,16
        ldir
        ld hl,work2+31
        ld de,work+31
        ld bc,8
        lddr
        ld hl,work
        ld bc,32
        ld a,(busy_sum)
        cpir
        ret

; ------------------------------------------------------------ border work
upload_sprites:
        ld hl,SAT
        call vdp_waddr
        ld hl,sat_y
        ld bc,64*256+VDP_DATA
        otir
        ld hl,SAT+128
        call vdp_waddr
        ld hl,sat_xt
        ld b,128
        otir
        ret

; Four rows from the level bank; the bank moves on every fourth frame.
upload_rows:
        ld a,(frame_count)
        and 3
        jr nz,ur_same
        ld a,(level_bank)
        inc a
        cp LAST_LEVEL+1
        jr c,ur_bank_ok
        ld a,FIRST_LEVEL
ur_bank_ok:
        ld (level_bank),a
ur_same:
        ld b,ROWS_PER_FRAME
ur_loop:
        push bc
        ld a,(level_bank)
        ld (MAP_SLOT2),a        ; again for every row, as careful games do
        ld a,(frame_count)      ; source row (5 * row + frame) mod 32
        ld c,a
        ld a,(row_next)
        ld e,a
        add a,a
        add a,a
        add a,e
        add a,c
        and 31
        call times_64
        ld de,LEVEL_ROWS
        add hl,de
        ld de,row_buf
        ld bc,64
        ldir
        ld a,(row_next)
        call times_64
        ld de,NAME
        add hl,de
        call vdp_waddr
        ld hl,row_buf
        ld bc,64*256+VDP_DATA
        otir
        ld a,(row_next)
        inc a
        cp ROW_COUNT
        jr c,ur_row_ok
        ld a,FIRST_ROW
ur_row_ok:
        ld (row_next),a
        pop bc
        djnz ur_loop
        ret

; hl = a * 64
times_64:
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        add hl,hl
        add hl,hl
        add hl,hl
        ret

upload_anim:
        ld hl,ANIM_TILE*32
        call vdp_waddr
        ld hl,anim_buf
        ld bc,64*256+VDP_DATA
        otir
        ret

; Background colour 5 and sprite colour 3 run through all 64 colours.
cycle_colours:
        ld hl,5
        call vdp_caddr
        ld a,(frame_count)
        and 3Fh
        out (VDP_DATA),a
        ld hl,16+3
        call vdp_caddr
        ld a,(frame_count)
        cpl
        and 3Fh
        out (VDP_DATA),a
        ret

print_status:
        ld hl,NAME+2*2
        call vdp_waddr
        ld a,(frame_count+1)
        call put_hex
        ld a,(frame_count)
        call put_hex
        call put_blank
        ld a,(busy_sum+1)
        call put_hex
        ld a,(busy_sum)
        call put_hex
        call put_blank
        ld a,(shown_passes+1)
        call put_hex
        ld a,(shown_passes)
        call put_hex
        call put_blank
        ld a,(border_end)
        call put_hex
        call put_blank
        ld a,(hits)
        jp put_hex

put_hex:
        push af
        rrca
        rrca
        rrca
        rrca
        call put_digit
        pop af
put_digit:
        and 0Fh
        add a,DIGIT_TILE
        out (VDP_DATA),a
        xor a
        out (VDP_DATA),a
        ret

put_blank:
        ld a,BLANK_TILE
        out (VDP_DATA),a
        xor a
        out (VDP_DATA),a
        ret

; Scroll of each band for the line interrupts of the next frame: the top
; three bands still, the rest on two waves. Built into the table the frame
; interrupt does not use, then handed over.
build_bands:
        ld a,(frame_count)
        inc a
        ld e,a
        ld hl,(band_front)
        ld a,l
        xor (bands_a ^ bands_b) & 0FFh
        ld l,a
        push hl
        xor a
        ld b,6
bb_still:
        ld (hl),a
        inc hl
        djnz bb_still
        ld c,3
        ld d,WAVE_PAGE
bb_loop:
        ld a,c
        add a,a
        add a,a
        add a,e
        push hl
        ld l,a
        ld h,d
        ld b,(hl)
        ld a,c
        add a,a
        add a,e
        add a,e
        add a,e
        ld l,a
        ld a,(hl)
        pop hl
        add a,e
        and 7Fh
        ld (hl),b
        inc hl
        ld (hl),a
        inc hl
        inc c
        ld a,c
        cp BANDS
        jr nz,bb_loop
        pop hl
        di
        ld (band_front),hl
        ei
        ret

; ------------------------------------------------------------ after the border
; Next frame's sprite table: Y steps down the screen with the frame, X on a
; sine, sixteen shapes.
move_sprites:
        ld a,(frame_count)
        ld e,a
        ld ix,sat_y
        ld iy,sat_xt
        ld b,0
ms_loop:
        ld a,b
        add a,a
        add a,b
        add a,e
        cp 208
        jr c,ms_y
        sub 64
ms_y:
        sub 16
        ld (ix+0),a
        ld h,SINE_PAGE
        ld a,b
        add a,a
        add a,a
        add a,e
        add a,e
        ld l,a
        ld a,(hl)
        ld (iy+0),a
        ld a,b
        and 15
        add a,a
        add a,SPRITE_TILE
        ld (iy+1),a
        inc ix
        inc iy
        inc iy
        inc b
        ld a,b
        cp 64
        jr nz,ms_loop
        ret

; The animated tiles' bytes turn by one bit each frame.
turn_anim:
        ld ix,anim_buf
        ld b,64
ta_loop:
        rlc (ix+0)
        inc ix
        djnz ta_loop
        ret

; ------------------------------------------------------------ VDP helpers
; hl = VRAM address to write from.
vdp_waddr:
        ld a,l
        out (VDP_CTRL),a
        ld a,h
        or 40h
        out (VDP_CTRL),a
        ret

; hl = colour RAM address to write from.
vdp_caddr:
        ld a,l
        out (VDP_CTRL),a
        ld a,h
        or 0C0h
        out (VDP_CTRL),a
        ret

; hl = source, bc = byte count (not 0), to the data port.
vdp_copy:
        ld a,(hl)
        out (VDP_DATA),a
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,vdp_copy
        ret

vdp_init:
        db 76h, 80h             ; mode 4, line interrupt, left column blanked, top rows unscrolled
        db 0E3h, 81h            ; display on, frame interrupt, zoomed 8 x 16 sprites
        db 0FFh, 82h            ; name table at 3800h
        db 0FFh, 83h
        db 0FFh, 84h
        db 0FFh, 85h            ; sprite table at 3F00h
        db 0FBh, 86h            ; sprite tiles from the first 256
        db 00h, 87h
        db 00h, 88h
        db 00h, 89h
        db 03h, 8Ah             ; line interrupt every fourth line
vdp_init_end:

end_of_code:
        ds 4000h-$, 0FFh

; ============================================================ bank 1
        org 4000h
        include 'data.inc'
        ds 7FF0h-$, 0FFh
        db "TMR SEGA"
        db 0, 0
        dw 0
        db 13h, 20h, 10h
        db 4Fh                  ; Master System export, 128 KiB

; ============================================================ banks 2-5
        include 'levels.inc'

; ============================================================ bank 6
        include 'tune.inc'

; ============================================================ bank 7
        ds 4000h, 0FFh
