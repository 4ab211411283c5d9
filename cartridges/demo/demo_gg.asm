; Game Gear build of the demo cartridge.
GAMEGEAR: equ 1
        include 'demo.inc'
