#!/usr/bin/env bash
# Brannock+ as a person uses it, under a window manager: the demo named on the command line
# starts, a held arrow moves the ship, F5 saves the state of slot 0 (a bare 90,610-byte
# record), F6 brings the ship back to where it was saved, a bookmark added through the memory
# editor's "bookmarks" pop-up lands in bookmarks/demo.obm, the input dialog chosen from the
# menu takes the next key typed, and closing the window ends the program with its settings
# written.
#
#   brannock_e2e.sh <brannock-plus program> <cartridge folder> <send_close_request>
#
# Screenshots of a failed run are kept in ./brannock_e2e_shots (or $BRANNOCK_E2E_SHOTS).
set -euo pipefail

usage="usage: brannock_e2e.sh <brannock-plus> <cartridge folder> <send_close_request>"
program=${1:?$usage}
cartridges=${2:?$usage}
close_request=${3:?$usage}

# 77: a tool the test needs is missing, so the test is skipped rather than failed.
for tool in xvfb-run xdotool import convert compare openbox; do
  command -v "$tool" >/dev/null || { echo "brannock_e2e: $tool is missing"; exit 77; }
done

if [ -z "${BRANNOCK_E2E_UNDER_XVFB:-}" ]; then
  export BRANNOCK_E2E_UNDER_XVFB=1
  exec timeout --kill-after=10 150 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
shots=${BRANNOCK_E2E_SHOTS:-$PWD/brannock_e2e_shots}
pid=
wm=
source "$(dirname "$0")/e2e_helpers.sh"
trap finish_run EXIT

running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }
box_gone() { [ "$(window_titled "add bookmark")" != "$1" ]; }
box_gone_titled() { ! has_window "$1"; }

openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

mkdir -p "$work/program"
cp "$program" "$work/program/brannock-plus"
cp "$cartridges/demo.sms" "$work/program/demo.sms"
XDG_CONFIG_HOME="$work/config" "$work/program/brannock-plus" "$work/program/demo.sms" \
  >"$work/program.log" 2>&1 &
pid=$!
wait_until 20 has_window "Brannock\\+" || fail "the Brannock+ window did not appear"
window=$(window_titled "Brannock\\+")
sleep 0.5
xdotool windowactivate --sync "$window"
for folder in states movies screenshots bookmarks temporary; do
  [ -d "$work/program/$folder" ] || fail "no folder $folder at start-up"
done

eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((HEIGHT - 192))
shot() { import -window "$window" "$work/$1.png"; }
# The side panel's X and Y readouts: only the ship's position changes them.
readout() {
  convert "$work/$1.png" -crop "56x16+200+$((top + 24))" +repage "$work/$1-readout.png"
  echo "$work/$1-readout.png"
}
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
  sleep 0.5
}

# Leave the title: it waits for button 1 (Z).
hold z 0.5
sleep 1
shot start
hold Right 1
shot moved
same "$(readout start)" "$(readout moved)" && fail "the ship did not move with the arrow"

hold F5 0.1
state="$work/program/states/demo.os0"
wait_until 10 test -f "$state" || fail "F5 wrote no states/demo.os0"
[ "$(stat -c %s "$state")" = 90610 ] || fail "the state is $(stat -c %s "$state") bytes long"
shot saved
hold Left 1
shot away
same "$(readout saved)" "$(readout away)" && fail "the ship did not move back"
hold F6 0.1
sleep 0.5
shot loaded
same "$(readout saved)" "$(readout loaded)" || fail "F6 did not bring the ship back"

# Full screen and back puts the window where the user left it.
xdotool windowmove "$window" 40 60
sleep 0.5
before=$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=' | tr '\n' ' ')
xdotool windowactivate --sync "$window"
hold Escape 0.1
sleep 1
hold Escape 0.1
sleep 1
after=$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=' | tr '\n' ' ')
[ "$before" = "$after" ] || fail "the window moved across full screen: $before -> $after"
xdotool windowactivate --sync "$window"

# The memory editor from the "vm" menu. The menus have no access letters: the mouse opens
# "vm", the second title of the menu bar that lies above the picture.
screen_shot() { import -window root "$work/$1.png"; }
xdotool mousemove --window "$window" 45 $((top / 2)) click 1
sleep 0.5
screen_shot vm_menu
xdotool key Up Return  # its last entry: "memory editor..."
wait_until 10 has_window "Memory Editor" || fail "\"memory editor...\" opened no Memory Editor"
editor=$(window_titled "Memory Editor")
sleep 0.5
screen_shot editor
# The bookmark list is the editor's right-hand column; a right-button release opens its pop-up.
editor_width=$(xdotool getwindowgeometry --shell "$editor" | sed -n 's/^WIDTH=//p')
xdotool mousemove --window "$editor" $((editor_width - 60)) 80 click 3
sleep 0.5
screen_shot bookmarks_menu
xdotool key Down Return  # "add bookmark..."
answer() {
  wait_until 10 has_window "add bookmark" || fail "no \"add bookmark\" input box ($2)"
  local box
  box=$(window_titled "add bookmark")
  sleep 0.3
  screen_shot "$2"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "$1"
  screen_shot "$2-typed"
  xdotool key Return
  # Both questions are titled alike: the answered box is gone when its window is.
  wait_until 10 box_gone "$box" || fail "the input box stayed open ($2)"
  sleep 0.3
}
answer c0a2 bookmark_address
answer "hp, lives" bookmark_text
bookmarks="$work/program/bookmarks/demo.obm"
wait_until 10 test -f "$bookmarks" || fail "adding a bookmark wrote no bookmarks/demo.obm"
screen_shot bookmark_added
[ "$(tr -d '\r' <"$bookmarks")" = '$C0A2 - hp$COMMA$ lives' ] ||
  fail "bookmarks/demo.obm holds: $(cat "$bookmarks")"

# "configure..." under "input", chosen with a held Enter: the dialog opens in front with the
# focus in its "up" box, the Enter's release binds nothing, and the next key typed is bound.
"$close_request" "$editor"
wait_until 10 box_gone_titled "Memory Editor" || fail "the memory editor stayed open"
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 45 $((top / 2)) click 1
sleep 0.5
xdotool key Down Down Down Down Right
sleep 0.3
screen_shot input_menu
hold Return 0.15
wait_until 10 has_window "configure input" || fail "\"configure...\" opened no input dialog"
keys=$(window_titled "configure input")
sleep 0.5
screen_shot input_dialog
[ "$(xdotool getwindowfocus)" = "$keys" ] || fail "the input dialog opened without the focus"
hold a 0.1
screen_shot input_dialog_typed
"$close_request" "$keys"
wait_until 10 box_gone_titled "configure input" || fail "the input dialog stayed open"

"$close_request" "$window"
wait_until 20 ended || fail "closing the window did not end the program"
grep -q '^zoomsize=1' "$work/config/Halberd/Halberd.ini" || fail "no settings written at exit"
grep -q '^up=65' "$work/config/Halberd/Halberd.ini" || fail "the key typed in the input dialog was not bound to up"
pid=
echo "brannock_e2e: passed"
