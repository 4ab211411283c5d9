; Master System build of the demo cartridge.
GAMEGEAR: equ 0
        include 'demo.inc'
