#!/usr/bin/env bash
# Halberd as a person uses it, under a window manager: without sms.pal only the error box
# appears; with it, a game opened through the "load rom" dialog follows the arrow keys,
# Ctrl+P freezes and resumes it, the first close stops the game and the second one ends
# the program, leaving no Qt file-dialog history behind.
#
#   halberd_e2e.sh <halberd program> <sms.pal> <cartridge folder> <send_close_request>
#
# Screenshots of a failed run are kept in ./halberd_e2e_shots (or $HALBERD_E2E_SHOTS).
set -euo pipefail

usage="usage: halberd_e2e.sh <halberd> <sms.pal> <cartridge folder> <send_close_request>"
program=${1:?$usage}
palette=${2:?$usage}
cartridges=${3:?$usage}
close_request=${4:?$usage}

# 77: a tool the test needs is missing, so the test is skipped rather than failed.
for tool in xvfb-run xdotool import convert compare openbox; do
  command -v "$tool" >/dev/null || { echo "halberd_e2e: $tool is missing"; exit 77; }
done

if [ -z "${HALBERD_E2E_UNDER_XVFB:-}" ]; then
  export HALBERD_E2E_UNDER_XVFB=1
  exec timeout --kill-after=10 150 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
# Halberd keeps no settings, and no file-dialog history for Qt either.
export XDG_CONFIG_HOME="$work/config"
shots=${HALBERD_E2E_SHOTS:-$PWD/halberd_e2e_shots}
pid=
wm=
source "$(dirname "$0")/e2e_helpers.sh"
trap finish_run EXIT

running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

# Without sms.pal: the error box, titled "Error", and no window of the program's own.
mkdir -p "$work/bare"
cp "$program" "$work/bare/halberd"
"$work/bare/halberd" >"$work/bare.log" 2>&1 &
pid=$!
wait_until 10 has_window Error || fail "no error box without sms.pal"
import -window root "$work/no_palette.png"
has_window Halberd && fail "a Halberd window opened without sms.pal"
xdotool windowactivate --sync "$(window_titled Error)" key Return
wait_until 5 ended || fail "the program did not end after the error box"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -ne 0 ] || fail "a start without sms.pal reported success"
pid=

# With the palette the build writes, and a game in a folder whose name has a space.
mkdir -p "$work/program" "$work/my games"
cp "$program" "$work/program/halberd"
cp "$palette" "$work/program/sms.pal"
cp "$cartridges/demo.sms" "$work/my games/demo.sms"
"$work/program/halberd" >"$work/program.log" 2>&1 &
pid=$!
wait_until 10 has_window Halberd || fail "the Halberd window did not appear"
window=$(window_titled Halberd)
sleep 0.5
xdotool windowactivate --sync "$window"

eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((HEIGHT - 192))
[ "$WIDTH" -ge 256 ] && [ "$top" -ge 0 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"
shot() { import -window "$window" "$work/$1.png"; }
picture() {
  convert "$work/$1.png" -crop "256x192+0+$top" +repage "$work/$1-picture.png"
  echo "$work/$1-picture.png"
}
blank() { [ "$(convert "$(picture "$1")" -format '%[max]' info:)" = "0" ]; }
# The side panel's X and Y readouts: only the ship's position changes them.
readout() {
  convert "$work/$1.png" -crop "56x16+200+$((top + 24))" +repage "$work/$1-readout.png"
  echo "$work/$1-readout.png"
}

shot idle
blank idle || fail "the idle window is not blank"

xdotool key --clearmodifiers ctrl+l
wait_until 10 has_window "load rom" || fail "Ctrl+L opened no \"load rom\" dialog"
sleep 0.5
import -window root "$work/dialog.png"
xdotool type --delay 10 "$work/my games/demo.sms"
xdotool key Return
wait_until 5 bash -c "! xdotool search --onlyvisible --name '^load rom\$' >/dev/null 2>&1" ||
  fail "the dialog did not close"
sleep 1
xdotool windowactivate --sync "$window"

# Leave the title: it waits for button 1 (Z).
xdotool keydown z
sleep 0.5
xdotool keyup z
sleep 1.5
shot running1
sleep 1
shot running2
same "$work/running1.png" "$work/running2.png" && fail "the demo does not run"
same "$(readout running1)" "$(readout running2)" || fail "the ship moved without a key held"

xdotool keydown Right
sleep 1
xdotool keyup Right
shot right_held
same "$(readout running2)" "$(readout right_held)" && fail "holding Right did not move the ship"

# Right let go while the "file" menu has the keyboard: the ship stops all the same.
xdotool keydown Right
sleep 0.3
xdotool mousemove --window "$window" 15 $((top / 2)) click 1
sleep 0.5
xdotool keyup Right
sleep 0.3
xdotool key Escape
sleep 0.5
xdotool windowactivate --sync "$window"
sleep 0.3
shot menu_closed1
sleep 1
shot menu_closed2
same "$(readout menu_closed1)" "$(readout menu_closed2)" ||
  fail "the ship kept moving after Right was released over the open menu"

xdotool key --clearmodifiers ctrl+p
sleep 0.5
shot paused1
sleep 1
shot paused2
same "$work/paused1.png" "$work/paused2.png" || fail "Ctrl+P did not pause the game"
xdotool keydown Left
sleep 0.5
xdotool keyup Left
shot paused_left
same "$(readout paused2)" "$(readout paused_left)" || fail "the ship moved while paused"

xdotool key --clearmodifiers ctrl+p
sleep 1
shot resumed
same "$work/paused2.png" "$work/resumed.png" && fail "a second Ctrl+P did not resume the game"

# The first close stops the game and keeps the window, cleared; the second ends the program.
"$close_request" "$window" || fail "could not send the close request"
sleep 1
running || fail "the first close ended the program"
has_window Halberd || fail "the first close closed the window"
shot closed_once
blank closed_once || fail "the picture was not cleared when the game stopped"
"$close_request" "$window" || fail "could not send the second close request"
wait_until 5 ended || fail "the second close did not end the program"
set +e
wait "$pid"
status=$?
set -e
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ ! -e "$XDG_CONFIG_HOME/QtProject.conf" ] || fail "Halberd wrote Qt's file-dialog history"

echo "halberd_e2e: 1 passed, 0 failed"
