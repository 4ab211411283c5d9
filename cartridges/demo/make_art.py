#!/usr/bin/env python3
"""Draws the demo cartridge's font, tiles, logo, colours and tune.

The drawings below are the source; running this script rewrites art.inc,
tiles.inc, logo.inc and bank3.inc next to it (those are committed so the build needs
only the assembler). Run it again after changing a drawing.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- font
# 5 x 7 drawings; each lit pixel is widened to two pixels when expanded,
# which gives the chunky 6-pixel-wide letters of the cartridge.
GLYPHS = {
    ' ': ["....."] * 7,
    '!': ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    "'": ["..#..", "..#..", ".....", ".....", ".....", ".....", "....."],
    '(': ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."],
    ')': [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."],
    '+': [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    ',': [".....", ".....", ".....", ".....", "..#..", "..#..", ".#..."],
    '-': [".....", ".....", ".....", ".###.", ".....", ".....", "....."],
    '.': [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    '/': ["....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."],
    '0': [".###.", "#..##", "#.#.#", "#.#.#", "#.#.#", "##..#", ".###."],
    '1': ["..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####"],
    '2': [".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"],
    '3': ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    '4': ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    '5': ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    '6': ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    '7': ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    '8': [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    '9': [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    ':': [".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."],
    '=': [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    '?': [".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."],
    'A': ["..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".####", "#....", "#....", "#....", "#....", "#....", ".####"],
    'D': ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'G': [".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'I': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    'J': ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    'K': ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'N': ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'V': ["#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#.."],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    'X': ["#...#", ".#.#.", "..#..", "..#..", "..#..", ".#.#.", "#...#"],
    'Y': ["#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'Z': ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
}


# Letters whose 5 x 7 drawing has one-pixel gaps (which widening would
# close) are drawn at their full 7-pixel width instead.
WIDE = {
    '0': [".#####.", "##...##", "##..###", "##.#.##", "###..##", "##...##", ".#####."],
    '1': ["...##..", "..###..", ".####..", "...##..", "...##..", "...##..", ".######"],
    '4': ["...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "....##."],
    'A': ["..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##"],
    'G': [".######", "##.....", "##.....", "##..###", "##...##", "##...##", ".#####."],
    'K': ["##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##."],
    'M': ["##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"],
    'N': ["##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##"],
    'Q': [".#####.", "##...##", "##...##", "##...##", "##.#.##", "##..##.", ".###.##"],
    'R': ["######.", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##"],
    'V': ["##...##", "##...##", "##...##", "##...##", ".##.##.", "..###..", "...#..."],
    'W': ["##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"],
    'X': ["##...##", ".##.##.", "..###..", "..###..", "..###..", ".##.##.", "##...##"],
    'Y': ["##...##", ".##.##.", "..###..", "..###..", "..###..", "..###..", "..###.."],
}


def glyph_rows(ch):
    if ch in WIDE:
        rows = [sum(0x80 >> x for x, c in enumerate(line) if c == '#') for line in WIDE[ch]]
        return rows + [0]
    art = GLYPHS.get(ch, GLYPHS[' '])
    assert not any('#.#' in line for line in art), ch

    rows = []
    for line in art:
        bits = 0
        for x, c in enumerate(line):
            if c == '#':
                bits |= (0xC0 >> x)  # widen: pixel x and x + 1 of the cell
        rows.append(bits)
    rows.append(0)
    return rows


# ---------------------------------------------------------------- colours
def sms_byte(c):
    r, g, b = c
    q = lambda v: (v + 2) // 5  # nearest of the four levels 0, 5, 10, 15
    return (q(b) << 4) | (q(g) << 2) | q(r)


def colour_lines(label, colours, comment):
    """Emits a colour table for both machines: 1 byte (Master System) or
    2 bytes GGGGRRRR, 0000BBBB (Game Gear) per colour."""
    out = [f"; {comment}", f"{label}:", " if GAMEGEAR"]
    for i in range(0, len(colours), 8):
        chunk = colours[i:i + 8]
        out.append("  db " + ", ".join(f"0{(g << 4) | r:02X}h, 0{b:02X}h" for r, g, b in chunk))
    out.append(" else")
    for i in range(0, len(colours), 8):
        chunk = colours[i:i + 8]
        out.append("  db " + ", ".join(f"0{sms_byte(c):02X}h" for c in chunk))
    out.append(" endif")
    return out


BG_PALETTE = [
    (0, 0, 0),      # 0 black
    (0, 0, 8),      # 1 raster colour, rewritten per band
    (2, 2, 5),      # 2 lattice shadow
    (11, 12, 15),   # 3 lattice highlight
    (5, 3, 8),      # 4 mountain shade
    (9, 6, 12),     # 5 mountain face
    (15, 15, 15),   # 6 snow
    (1, 6, 2),      # 7 grass shade
    (6, 12, 3),     # 8 grass
    (15, 15, 7),    # 9 logo top
    (15, 12, 3),    # 10 logo upper middle
    (14, 8, 2),     # 11 logo lower middle
    (10, 4, 2),     # 12 logo bottom
    (14, 14, 15),   # 13 cloud
    (12, 15, 15),   # 14 sparkle
    (15, 15, 15),   # 15 text
]
SPRITE_PALETTE = [
    (0, 0, 0),      # 16 backdrop and text background
    (3, 12, 15),    # 17 ship body
    (0, 4, 10),     # 18 ship shade
    (15, 9, 0),     # 19 flame
    (15, 3, 3),     # 20 red ball
    (15, 12, 12),   # 21 ball shine
    (3, 14, 3),     # 22 green ball
    (15, 2, 9),     # 23 balloon
    (8, 8, 8),      # 24 rope
    (10, 6, 2),     # 25 basket
    (15, 8, 0),     # 26 fish
    (15, 14, 6),    # 27 fin
    (0, 0, 0),      # 28 eye
    (0, 10, 15),    # 29 panel frame
    (15, 15, 15),   # 30 white
    (15, 15, 0),    # 31 highlighted text
]


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def ramp(stops, n):
    """n colours along a polyline of colour stops."""
    out = []
    for i in range(n):
        pos = i * (len(stops) - 1) / (n - 1)
        k = min(int(pos), len(stops) - 2)
        out.append(lerp(stops[k], stops[k + 1], pos - k))
    return out


def cycle(stops, n):
    """n colours around a closed loop of colour stops."""
    out = []
    for i in range(n):
        pos = i * len(stops) / n
        k = int(pos)
        out.append(lerp(stops[k], stops[(k + 1) % len(stops)], pos - k))
    return out


TITLE_BARS = cycle([(1, 0, 6), (6, 1, 11), (2, 7, 13), (0, 3, 8)], 32)
PLAY_BARS = cycle([(0, 0, 5), (2, 0, 8), (0, 3, 9), (0, 6, 7), (1, 3, 4)], 16)
# One shade per band from band 26: two sign bands, four sky bands behind
# the clouds and peaks, four bands of land, twelve of water.
SKY = ramp([(1, 2, 9), (5, 8, 15), (14, 10, 11), (15, 9, 5)], 4)
WATER = ramp([(5, 12, 14), (1, 7, 12), (0, 2, 6)], 12)
LAND = [SKY[0]] * 2 + SKY + [SKY[-1]] * 4 + WATER

# ---------------------------------------------------------------- tiles
# Drawings use one character per colour index (hex digit); '.' is 0.


def parse(rows):
    return [[0 if c == '.' else int(c, 16) for c in r] for r in rows]


def planar(pixels):
    """8 x 8 colour indexes to the four bit planes per row."""
    out = []
    for row in pixels:
        for plane in range(4):
            b = 0
            for x, ci in enumerate(row):
                if ci & (1 << plane):
                    b |= 0x80 >> x
            out.append(b)
    return out


TILES = [
    ("T_BLANK", ["........"] * 8),
    ("T_SKY", ["11111111"] * 8),
    ("T_LAT0", ["31111111", "13111111", "11311111", "11131111",
                "11113111", "11111311", "11111131", "11111113"]),
    ("T_LAT1", ["11111122", "11111221", "11112211", "11122111",
                "11221111", "12211111", "22111111", "21111111"]),
    ("T_LAT2", ["11111113", "11111131", "11111311", "11113111",
                "11131111", "11311111", "13111111", "31111111"]),
    ("T_LAT3", ["22111111", "12211111", "11221111", "11122111",
                "11112211", "11111221", "11111122", "11111112"]),
    ("T_STAR", ["11111111", "111f1111", "111f1111", "1ff3ff11",
                "111f1111", "111f1111", "11111111", "11111111"]),
    ("T_FRAME_H", ["........", "dddddddd", "ffffffff", "dddddddd",
                   "........", "........", "........", "........"]),
    ("T_FRAME_V", [".dfd....", ".dfd....", ".dfd....", ".dfd....",
                   ".dfd....", ".dfd....", ".dfd....", ".dfd...."]),
    ("T_FRAME_C", ["........", ".ddddddd", ".dffffff", ".dfddddd",
                   ".dfd....", ".dfd....", ".dfd....", ".dfd...."]),
    ("T_CLOUD_L", ["11111111", "11111ddd", "1111dddd", "11dddddd",
                   "1ddddddd", "dddddddd", "1ddddddd", "11111111"]),
    ("T_CLOUD_R", ["11111111", "dd111111", "ddd11111", "dddd1111",
                   "ddddd111", "dddddd11", "ddddd111", "11111111"]),
    ("T_PEAK", ["11111111", "11116111", "11166611", "11655661",
                "16555566", "65555556", "55555555", "55555555"]),
    ("T_MOUNT", ["55555545", "55555445", "45554455", "44544555",
                 "44445554", "54444544", "44444444", "44444444"]),
    ("T_GRASS", ["88888888", "88788878", "87788778", "77777777",
                 "78777877", "77777777", "77877777", "77777777"]),
    ("T_SHORE", ["11111111", "11111111", "e111111e", "1eeeeee1",
                 "11111111", "11111111", "111eee11", "11111111"]),
    ("T_WATER", ["11111111", "1ee11111", "e11e1111", "1111e11e",
                 "11111ee1", "11111111", "11111111", "11111111"]),
    ("T_WATER2", ["11111111", "11111111", "11111111", "11111ee1",
                  "1ee1e11e", "e11e1111", "11111111", "11111111"]),
    # sprites (indexes into the sprite palette)
    ("S_SHIP", ["...1....", "..111...", "..121...", ".11211..",
                "1112111.", "11.2.11.", "1.....1.", "..3.3..."]),
    ("S_BALL_RED", ["..4444..", ".455444.", "44554444", "44444444",
                    "44444444", "44444444", ".444444.", "..4444.."]),
    ("S_BALL_GREEN", ["..6666..", ".655666.", "66556666", "66666666",
                      "66666666", "66666666", ".666666.", "..6666.."]),
    ("S_FISH", ["........", "b..aaa..", "bbaaaaa.", ".baaacaa",
                "bbaaaaaa", "b..aaaa.", "....a...", "........"]),
    ("S_BALLOON_T", ["..7777..", ".775777.", "77577777", "77577777",
                     "77777777", "77777777", "77777777", ".777777."]),
    ("S_BALLOON_B", [".777777.", "..7777..", "...77...", "..8..8..",
                     "..8..8..", "..9999..", "..9999..", "...99..."]),
]


def tile_bytes(name, art):
    px = parse(art)
    assert len(px) == 8 and all(len(r) == 8 for r in px), name
    return planar(px)


# ---------------------------------------------------------------- logo
# 16 x 16 letters; '#' is drawn and shaded top to bottom with colours
# 9..12, the background is colour 1 (the raster colour) and every
# background pixel touching a letter pixel from the upper left becomes a
# black drop shadow.
LETTERS = {
    'M': ["................",
          ".###........###.",
          ".####......####.",
          ".#####....#####.",
          ".######..######.",
          ".###.######.###.",
          ".###..####..###.",
          ".###...##...###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          "................"],
    'O': ["................",
          "....########....",
          "..############..",
          ".####......####.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".####......####.",
          "..############..",
          "....########....",
          "................",
          "................"],
    'R': ["................",
          ".###########....",
          ".#############..",
          ".###.......####.",
          ".###........###.",
          ".###.......####.",
          ".#############..",
          ".###########....",
          ".###....####....",
          ".###.....####...",
          ".###......####..",
          ".###.......####.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          "................"],
    'V': ["................",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          ".###........###.",
          "..###......###..",
          "..###......###..",
          "...###....###...",
          "...###....###...",
          "....###..###....",
          "....###..###....",
          ".....######.....",
          ".....######.....",
          "......####......",
          ".......##.......",
          "................"],
    'E': ["................",
          ".##############.",
          ".##############.",
          ".###............",
          ".###............",
          ".###............",
          ".###########....",
          ".###########....",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".##############.",
          ".##############.",
          "................",
          "................"],
    'L': ["................",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".###............",
          ".##############.",
          ".##############.",
          "................",
          "................"],
}
LOGO_ORDER = "MORVEL"


def letter_tiles(art):
    shade = [9] * 4 + [10] * 4 + [11] * 4 + [12] * 4
    px = [[1] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            if art[y][x] == '#':
                px[y][x] = shade[y]
            elif x > 0 and y > 0 and art[y - 1][x - 1] == '#':
                px[y][x] = 0
    tiles = []
    for ty in (0, 1):  # top-left, top-right, bottom-left, bottom-right
        for tx in (0, 1):
            sub = [row[tx * 8:tx * 8 + 8] for row in px[ty * 8:ty * 8 + 8]]
            tiles.append(planar(sub))
    return tiles


# ---------------------------------------------------------------- tune
# Note numbers: 0 holds the channel, 1 silences it, 2.. index PERIODS.
NOTE_NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']
CLOCK = 3546893
LOWEST_MIDI = 45   # A2, the lowest note whose period fits in 10 bits
HIGHEST_MIDI = 96  # C7


def midi(name):
    pitch, octave = name[:-1], int(name[-1])
    return 12 * (octave + 1) + NOTE_NAMES.index(pitch)


def period(m):
    freq = 440.0 * 2 ** ((m - 69) / 12)
    return round(CLOCK / (32 * freq))


PERIODS = [period(m) for m in range(LOWEST_MIDI, HIGHEST_MIDI + 1)]
assert max(PERIODS) <= 1023


def note(name):
    if name == '.':
        return 0
    if name == '-':
        return 1
    return 2 + midi(name) - LOWEST_MIDI


# Four chords of sixteen rows: C, A minor, F, G.
CHORDS = [("C3", ["C5", "E5", "G5"]), ("A2", ["A4", "C5", "E5"]),
          ("F3", ["F4", "A4", "C5"]), ("G3", ["G4", "B4", "D5"])]
MELODY = [
    "E5 . G5 . C6 . B5 . G5 . E5 . D5 . E5 .",
    "C5 . E5 . A5 . G5 . E5 . C5 . D5 . E5 .",
    "F5 . A5 . C6 . A5 . F5 . A5 . G5 . F5 .",
    "D5 . G5 . B5 . D6 . B5 . G5 . F5 . D5 .",
]
BASS = "R . . . R5 . R . . . R . R5 . R ."
DRUMS = "K . H . S . H . K . H K S . H H"  # K kick, S snare, H hat


def tune_rows():
    rows = []
    for (root, triad), melody in zip(CHORDS, MELODY):
        mel = melody.split()
        bass = BASS.split()
        drums = DRUMS.split()
        for i in range(16):
            m = note(mel[i])
            b = bass[i]
            if b == 'R':
                bn = note(root)
            elif b == 'R5':
                bn = note(root) + 7
            else:
                bn = 0
            arp = note(triad[i % 3])
            d = {'K': 1, 'S': 2, 'H': 3, '.': 0}[drums[i]]
            rows.append((m, bn, arp, d))
    return rows


# ---------------------------------------------------------------- output
def db_lines(data, per=16):
    return ["  db " + ", ".join(f"0{v:02X}h" for v in data[i:i + per])
            for i in range(0, len(data), per)]


def write_art():
    out = ["; Generated by make_art.py from its drawings; edit those instead.",
           "", "; 1-bit font, ASCII 32 to 95, eight rows per glyph", "font_bits:"]
    for code in range(32, 96):
        ch = chr(code)
        out.append(f"  db " + ", ".join(f"%{b:08b}" for b in glyph_rows(ch)) + f"  ; {ch!r}")
    out.append("font_bits_end:")
    out.append("")
    out.append("; 4-bit tiles, loaded from tile 0 on")
    out.append("tiles_4bpp:")
    for i, (name, art) in enumerate(TILES):
        out.append(f"; {name}")
        out += db_lines(tile_bytes(name, art))
    out.append("tiles_4bpp_end:")
    out.append("")
    out += colour_lines("palette_colours", BG_PALETTE + SPRITE_PALETTE,
                        "both palettes, colours 0 to 31")
    with open(os.path.join(HERE, "art.inc"), "w") as f:
        f.write("\n".join(out) + "\n")
    names = ["; Tile numbers of art.inc"]
    for i, (name, _) in enumerate(TILES):
        names.append(f"{name}: equ {i}")
    names.append(f"TILE_COUNT: equ {len(TILES)}")
    with open(os.path.join(HERE, "tiles.inc"), "w") as f:
        f.write("\n".join(names) + "\n")

    logo = ["; Generated by make_art.py from its drawings; edit those instead.",
            "; Logo letters " + LOGO_ORDER + ", four tiles each (TL, TR, BL, BR)",
            "logo_tiles:"]
    for ch in LOGO_ORDER:
        logo.append(f"; {ch}")
        for t in letter_tiles(LETTERS[ch]):
            logo += db_lines(t)
    logo.append("logo_tiles_end:")
    with open(os.path.join(HERE, "logo.inc"), "w") as f:
        f.write("\n".join(logo) + "\n")


def write_tune():
    out = ["; Generated by make_art.py; edit the tune there instead.", "",
           "; tone periods for the note numbers 2 and up (A2 to C7)", "tune_periods:"]
    for i in range(0, len(PERIODS), 8):
        out.append("  dw " + ", ".join(str(p) for p in PERIODS[i:i + 8]))
    rows = tune_rows()
    out.append("")
    out.append("; rows of melody, bass, arpeggio, drum (1 kick, 2 snare, 3 hat)")
    out.append(f"TUNE_ROWS: equ {len(rows)}")
    out.append("tune_rows:")
    for r in rows:
        out.append("  db " + ", ".join(str(v) for v in r))
    out.append("")
    out += colour_lines("title_bars", TITLE_BARS, "title backdrop bars, 32 colours, cycled")
    out += colour_lines("play_bars", PLAY_BARS, "playfield backdrop bars, 16 colours, cycled")
    out += colour_lines("land_shades", LAND, "sky and water shades, one per band from band 26")
    with open(os.path.join(HERE, "bank3.inc"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write_art()
    write_tune()
