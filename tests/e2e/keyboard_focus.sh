#!/usr/bin/env bash
# The keyboard as a person meets it, under a real window manager (openbox): keys pressed in
# dialogs and menus must not act on the game when released, the keyboard goes back to the
# game when they close, message boxes sit on the window, the window keeps its place across
# full screen, and a Russian layout still reaches the pads.
#
#   keyboard_focus.sh <morvell program> <demo.sms>
#
# Screenshots of a failed run are kept in ./keyboard_focus_shots (or $KEYBOARD_FOCUS_SHOTS).
set -euo pipefail

program=${1:?usage: keyboard_focus.sh <morvell program> <demo.sms>}
game=${2:?usage: keyboard_focus.sh <morvell program> <demo.sms>}

# 77: a tool the test needs is missing, so the test is skipped rather than failed.
for tool in xvfb-run xdotool openbox xprop setxkbmap import convert compare timeout; do
  command -v "$tool" >/dev/null || { echo "keyboard_focus: $tool is missing"; exit 77; }
done

if [ -z "${KEYBOARD_FOCUS_UNDER_XVFB:-}" ]; then
  export KEYBOARD_FOCUS_UNDER_XVFB=1
  exec timeout --kill-after=10 200 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
shots=${KEYBOARD_FOCUS_SHOTS:-$PWD/keyboard_focus_shots}
pid=
wm=
finish() {
  local status=$?
  for p in $pid $wm; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    import -window root "$work/screen.png" 2>/dev/null || true
    mkdir -p "$shots" && cp "$work"/*.png "$work/program.log" "$shots"/ 2>/dev/null || true
    echo "screenshots kept in $shots"
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

openbox >/dev/null 2>&1 &
wm=$!
# The window manager is up once it has named its check window on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

# Its own program folder (screenshots land there) and settings.
mkdir -p "$work/program" "$work/config" "$work/a folder" "$work/games"
cp "$program" "$work/program/morvell"
cp "$game" "$work/games/demo.sms"
export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
screenshots=$work/program/folders/screenshots

# wait_until <seconds> <command...>
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}
window_titled() { timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
has_window() { [ -n "$(window_titled "$1")" ]; }
no_window() { ! has_window "$1"; }
# A key as a person presses it: down, a moment, up.
press() {
  timeout 5 xdotool keydown "$1" || fail "xdotool could not press $1"
  sleep 0.1
  timeout 5 xdotool keyup "$1" || fail "xdotool could not release $1"
  sleep "${2:-0.5}"
}
# Alt held around a letter: a menu's access key.
alt_press() {
  timeout 5 xdotool keydown alt keydown "$1"
  sleep 0.1
  timeout 5 xdotool keyup "$1" keyup alt
  sleep 0.7
}
geometry() { timeout 5 xdotool getwindowgeometry --shell "$1"; }
# Full screen must not come up: give it a moment to prove it.
stays_windowed() {
  sleep 1
  has_window "Morvell" && fail "$1 toggled full screen"
  return 0
}

# --- A folder given as the game: the message box sits over the window.
"$work/program/morvell" "$work/a folder" >"$work/program.log" 2>&1 &
pid=$!
wait_until 30 has_window "Morvell 3\\.2\\.1" || fail "no main window"
wait_until 10 has_window "Morvell" || fail "no message about the folder"
main=$(window_titled "Morvell 3\\.2\\.1")
box=$(window_titled "Morvell")
eval "$(geometry "$main" | sed 's/^/MAIN_/')"
eval "$(geometry "$box" | sed 's/^/BOX_/')"
dx=$(((MAIN_X + MAIN_WIDTH / 2) - (BOX_X + BOX_WIDTH / 2)))
dy=$(((MAIN_Y + MAIN_HEIGHT / 2) - (BOX_Y + BOX_HEIGHT / 2)))
# Title bars and frames are the only difference allowed.
[ "${dx#-}" -le 24 ] && [ "${dy#-}" -le 24 ] ||
  fail "the message box is off the window's centre by $dx,$dy"
timeout 5 xdotool windowactivate --sync "$box" 2>/dev/null || true
press Return
wait_until 10 no_window "Morvell" || fail "the message box did not close"
echo "message box: centred on the window (off by $dx,$dy)"

timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5

# --- Esc closing the Load Game dialog is not also the full-screen key.
press F1 1
wait_until 10 has_window "Load Game" || fail "F1 opened no Load Game dialog"
press Escape
wait_until 10 no_window "Load Game" || fail "Esc did not close the Load Game dialog"
stays_windowed "Esc in the Load Game dialog"
# The keyboard is back with the picture: the next Esc is the full-screen key.
press Escape
wait_until 10 has_window "Morvell" || fail "Esc after the dialog did not reach the game"
press Escape
wait_until 10 no_window "Morvell" || fail "Esc did not leave full screen"
echo "load dialog: Esc closed it only, and the next Esc reached the game"

# --- Full screen and back keeps the window where the user put it.
timeout 5 xdotool windowmove "$main" 40 60
sleep 0.5
eval "$(geometry "$main" | sed 's/^/BEFORE_/')"
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
press Escape
wait_until 10 has_window "Morvell" || fail "Esc opened no full-screen window"
press Escape
wait_until 10 no_window "Morvell" || fail "Esc did not leave full screen"
wait_until 10 has_window "Morvell 3\\.2\\.1" || fail "the window did not come back"
sleep 0.5
eval "$(geometry "$main" | sed 's/^/AFTER_/')"
[ "$AFTER_X,$AFTER_Y" = "$BEFORE_X,$BEFORE_Y" ] ||
  fail "the window moved from $BEFORE_X,$BEFORE_Y to $AFTER_X,$AFTER_Y across full screen"
echo "full screen: the window came back at $AFTER_X,$AFTER_Y"

# --- "Configure input..." opens with the keyboard: Esc closes it instead of reaching the game.
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
alt_press i
timeout 5 xdotool key Up Return  # the menu's last entry
wait_until 10 has_window "Configure Input" || fail "Input > Configure input... opened no dialog"
sleep 0.5
active=$(timeout 5 xdotool getactivewindow getwindowname 2>/dev/null || true)
[ "$active" = "Configure Input" ] || fail "the input dialog opened without the keyboard ($active has it)"
# Its key boxes take every key, Esc included: the window manager's close key closes it.
timeout 5 xdotool keydown alt keydown F4
sleep 0.1
timeout 5 xdotool keyup F4 keyup alt
wait_until 10 no_window "Configure Input" || fail "Alt+F4 did not close the input dialog"
stays_windowed "closing the input dialog"
echo "input dialog: opened with the keyboard"

# --- A tool window left open stays above the main window across full screen.
alt_press i
timeout 5 xdotool key Up Return
wait_until 10 has_window "Configure Input" || fail "the input dialog did not open again"
dialog=$(window_titled "Configure Input")
timeout 5 xdotool mousemove --window "$main" 100 200 click 1
sleep 0.5
press Escape
wait_until 10 has_window "Morvell" || fail "Esc over the picture opened no full-screen window"
press Escape
wait_until 10 no_window "Morvell" || fail "Esc did not leave full screen"
sleep 1
# Bottom to top; the dialog must come after the main window.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g')
place() {
  local k=0
  for id in $stacking; do
    [ $((id)) -eq $(($1)) ] && echo $k && return
    k=$((k + 1))
  done
  echo -1
}
[ "$(place "$dialog")" -gt "$(place "$main")" ] ||
  fail "the input dialog sank below the main window after full screen ($stacking)"
timeout 5 xdotool windowactivate --sync "$dialog" 2>/dev/null || true
timeout 5 xdotool keydown alt keydown F4
sleep 0.1
timeout 5 xdotool keyup F4 keyup alt
wait_until 10 no_window "Configure Input" || fail "the input dialog did not close"
timeout 5 xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
echo "tool windows: the input dialog stayed above the main window across full screen"

# --- Esc closing the About dialog.
alt_press h
press a 1
wait_until 10 has_window "About" || fail "Help > About opened no dialog"
press Escape
wait_until 10 no_window "About" || fail "Esc did not close the About dialog"
stays_windowed "Esc in the About dialog"
echo "about dialog: Esc closed it only"

# --- A menu closed with Esc leaves the keys to the game: F1 opens the Load Game dialog,
# through which the demo is loaded.
import -window root "$work/before_menu.png"
timeout 5 xdotool mousemove --window "$main" 30 10 click 1
sleep 0.8
import -window root "$work/menu.png"
opened=$(compare -metric AE "$work/before_menu.png" "$work/menu.png" null: 2>&1 || true)
[ "${opened%% *}" != "0" ] || fail "a click on Game opened no menu"
press Escape
stays_windowed "Esc in the Game menu"
press F1 1
wait_until 10 has_window "Load Game" || fail "after Esc closed a menu, F1 did not reach the program"
timeout 10 xdotool type --delay 20 "$work/games/demo.sms"
press Return
wait_until 20 has_window "Morvell 3\\.2\\.1 - demo" || fail "the demo did not load from the dialog"
sleep 1
press F12 1
wait_until 10 test -s "$screenshots/demo (0).bmp" || fail "F12 did not reach the game after the dialog"
echo "menu: after Esc closed it, F1 reached the program; the game got F12 after the dialog"

# --- A Russian layout: the key under Z (Я) is still pad button 1. The demo's panel shows
# the buttons held ("UDLR12"); holding button 1 lights its "1".
# The title waits for button 1: leave it on the US layout first.
timeout 5 xdotool keydown z
sleep 0.5
timeout 5 xdotool keyup z
sleep 1.5
setxkbmap ru
press F12 1
xdotool keydown Cyrillic_ya
sleep 0.5
press F12 1
xdotool keyup Cyrillic_ya
setxkbmap us
wait_until 10 test -s "$screenshots/demo (2).bmp" || fail "F12 wrote no screenshots under the Russian layout"
sleep 0.3
scale=$(($(identify -format '%w' "$screenshots/demo (1).bmp") / 256))
for n in 1 2; do
  convert "$screenshots/demo ($n).bmp" -crop "$((54 * scale))x$((10 * scale))+$((196 * scale))+$((70 * scale))" \
    +repage "$work/pad$n.png"
done
changed=$(compare -metric AE "$work/pad1.png" "$work/pad2.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "holding the key under Z on a Russian layout pressed no button"
echo "russian layout: the key under Z pressed button 1"

echo "keyboard_focus: PASS"
