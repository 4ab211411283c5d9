#!/usr/bin/env bash
# The memory tools in the real program, driven through its menus with real keys under a
# window manager: a byte poked with the memory editor moves the demo's ship (its X readout
# changes), and an enabled Pro Action Replay code holds the ship against a held arrow key
# until "Disable all".
#
#   memory_tools.sh <morvell program> <demo.sms>
#
# Runs under its own Xvfb with openbox. Screenshots of a failed run are kept in
# ./memory_tools_shots (or $MEMORY_TOOLS_SHOTS).
set -euo pipefail

program=${1:?usage: memory_tools.sh <morvell program> <demo.sms>}
game=${2:?usage: memory_tools.sh <morvell program> <demo.sms>}

# 77: a tool the test needs is missing, so the test is skipped rather than failed.
for tool in xvfb-run openbox xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "memory_tools: $tool is missing"; exit 77; }
done

if [ -z "${MEMORY_TOOLS_UNDER_XVFB:-}" ]; then
  export MEMORY_TOOLS_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
shots=${MEMORY_TOOLS_SHOTS:-$PWD/memory_tools_shots}
source "$(dirname "$0")/e2e_helpers.sh"
trap finish_run EXIT

openbox >/dev/null 2>&1 &
started+=($!)

# A program folder of its own, so the cheat file this run writes stays out of the build.
mkdir -p "$work/program"
cp "$program" "$work/program/morvell"
export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
"$work/program/morvell" "$game" &
started+=($!)

find_window() {
  local found=
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

window=$(find_window '^Morvell')
[ -n "$window" ] || fail "the main window did not appear"
sleep 1
xdotool windowactivate --sync "$window"

# Where the picture lies in the window: below the menu bar, 256 x 192 scaled evenly.
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH / 256))
top=$((HEIGHT - 192 * scale))
[ "$scale" -ge 1 ] && [ "$top" -ge 0 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"

# The side panel's X readout (console pixels 200..255 x 24..31), captured from the main
# window even while a dialog covers part of it on screen.
readout() {
  import -window "$window" "$work/$1.png"
  convert "$work/$1.png" -crop "$((56 * scale))x$((8 * scale))+$((200 * scale))+$((top + 24 * scale))" \
    +repage "$work/$1-readout.png"
  echo "$work/$1-readout.png"
}

# Game menu entries chosen with the keyboard, as a person without a mouse would.
game_menu() {
  xdotool windowactivate --sync "$window"
  xdotool key alt+g
  sleep 0.5
  xdotool key "$@"
  sleep 1
}

# Leave the title: it waits for button 1 (Z).
xdotool keydown z
sleep 0.5
xdotool keyup z
sleep 1.5
before=$(readout before)

# "&Memory editor..." is the entry above "&Exit"; the address box has the focus.
game_menu Up Up Return
editor=$(find_window '^Memory Editor$')
[ -n "$editor" ] || fail "the memory editor did not open"
xdotool key ctrl+a
xdotool type --delay 50 '$C022'
xdotool key Tab ctrl+a
xdotool type --delay 50 '60'
xdotool key Return
sleep 1
poked=$(readout poked)
same "$before" "$poked" && fail "poking the ship's X position ($C022) changed nothing on screen"

# "&Pro Action Replay..." is the second entry with the access letter P.
game_menu p p Return
cheats=$(find_window '^Pro Action Replay$')
[ -n "$cheats" ] || fail "the Pro Action Replay dialog did not open"
xdotool key ctrl+a
xdotool type --delay 50 'Ship X'
xdotool key Tab ctrl+a
xdotool type --delay 50 '00C022-30'
xdotool key Return
sleep 0.5
xdotool key Tab space Tab space  # select the entry, "Enable"
sleep 1
held1=$(readout held1)
same "$poked" "$held1" && fail "the enabled code did not move the ship"

hold_right() {
  xdotool windowactivate --sync "$window"
  xdotool keydown Right
  sleep 1
  xdotool keyup Right
  sleep 0.5
}

hold_right
held2=$(readout held2)
same "$held1" "$held2" || fail "the ship moved although the code holds its X position"

xdotool windowactivate --sync "$cheats"
xdotool key Tab space  # "Disable all"
sleep 0.5
hold_right
free=$(readout free)
same "$held2" "$free" && fail "after \"Disable all\" the ship still does not move"

# Esc closes the editor on its release, which must not reach the main window (where Esc
# toggles full screen).
xdotool windowactivate --sync "$editor"
xdotool keydown Escape
sleep 0.2
xdotool keyup Escape
sleep 1
xdotool search --onlyvisible --name '^Memory Editor$' >/dev/null 2>&1 && fail "Esc did not close the memory editor"
xdotool search --onlyvisible --name '^Morvell 3' | grep -qx "$window" || fail "closing the memory editor with Esc left the window"

saved="$work/program/folders/pro action replay/demo.par"
[ "$(cat "$saved" 2>/dev/null)" = $'Ship X - 00C022-30\r' ] || fail "the code was not saved in $saved"

echo "memory_tools: 1 passed, 0 failed"
