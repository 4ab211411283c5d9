#!/usr/bin/env bash
# Runs the program as a person would: a game named on the command line, real key presses,
# screenshots read back from disk, and the window's close box twice.
# Usage: desktop_e2e.sh <morvell executable> <cartridge folder> <send_close_request>
set -u

if [ -z "${MORVELL_E2E_DISPLAY:-}" ]; then
  for tool in xvfb-run xdotool identify compare convert timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: '$tool' is not installed (needs xvfb, xdotool and imagemagick)"
      exit 77
    fi
  done
  [ -x "$1" ] || { echo "FAIL: no program at $1"; exit 1; }
  [ -f "$2/demo.sms" ] || { echo "FAIL: no demo cartridge in $2"; exit 1; }
  # The virtual display, with an upper bound on the whole run.
  MORVELL_E2E_DISPLAY=1 exec timeout --kill-after=10 200 \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

program=$1
cartridges=$2
close_request=$3

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the program folder and a home of its own: nothing of the developer's is touched.
mkdir -p "$work/program" "$work/home/.config" "$work/my games"
cp "$program" "$work/program/morvell"
cp "$(dirname "$program")/changelog.txt" "$work/program/" 2>/dev/null
cp "$cartridges/demo.sms" "$work/my games/demo.sms"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=dummy
settings="$work/home/.config/Morvell/Morvell.ini"
shots="$work/program/folders/screenshots"

source "$(dirname "$0")/e2e_helpers.sh"
running() { kill -0 "$pid" 2>/dev/null; }
key() { timeout 5 xdotool key --clearmodifiers "$1" || fail "xdotool could not press $1"; }
# shot <n>: presses F12 and waits for "demo (<n>).bmp".
shot() {
  key F12
  wait_until 10 test -s "$shots/demo ($1).bmp" || fail "F12 wrote no demo ($1).bmp"
  sleep 0.3 # let the writer finish the file
}
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# A path with a space, given as two arguments: the program joins its arguments back together.
"$work/program/morvell" "$work/my" "games/demo.sms" >"$work/program.log" 2>&1 &
pid=$!

wait_until 30 has_window "Morvell 3\\.2\\.1 - demo" || {
  cat "$work/program.log"
  fail "no window titled 'Morvell 3.2.1 - demo'"
}
window=$(window_titled "Morvell 3\\.2\\.1 - demo")
timeout 5 xdotool mousemove --window "$window" 200 200
timeout 5 xdotool windowfocus "$window"
sleep 1

# F12 saves what the window shows: at zoom 4 on a 1024-line screen, 1024 x 768.
shot 0
size=$(identify -format '%wx%h' "$shots/demo (0).bmp")
[ "$size" = "1024x768" ] || fail "screenshot is $size, expected 1024x768"
colours=$(identify -format '%k' "$shots/demo (0).bmp")
[ "$colours" -ge 4 ] || fail "screenshot has only $colours colours: no game picture"
brightness=$(convert "$shots/demo (0).bmp" -colorspace Gray -format '%[fx:mean]' info:)
awk -v b="$brightness" 'BEGIN { exit !(b > 0.02) }' || fail "screenshot is black ($brightness)"
echo "screenshot: $size, $colours colours, mean brightness $brightness"

# Pause stops the picture; a second Pause lets it move again.
key Pause
sleep 0.5
shot 1
sleep 1
shot 2
[ "$(differing_pixels "$shots/demo (1).bmp" "$shots/demo (2).bmp")" = "0" ] ||
  fail "the picture changed while paused"
key Pause
sleep 1.5
shot 3
moved=$(differing_pixels "$shots/demo (2).bmp" "$shots/demo (3).bmp")
[ "$moved" != "0" ] || fail "the picture did not change after unpausing"
echo "pause: identical while paused, $moved pixels changed after"

# Esc: full screen. The virtual display refuses mode changes, and full screen still opens,
# at the largest whole zoom that fits 1280 x 1024: a 1280 x 960 picture.
key Escape
wait_until 10 has_window "Morvell" || fail "Esc opened no full-screen window"
shot 4
size=$(identify -format '%wx%h' "$shots/demo (4).bmp")
[ "$size" = "1280x960" ] || fail "full-screen screenshot is $size, expected 1280x960"
key Escape
wait_until 10 has_window "Morvell 3\\.2\\.1 - demo" || fail "Esc did not return to the window"
has_window "Morvell" && fail "the full-screen window stayed open"
timeout 5 xdotool mousemove --window "$window" 200 200
timeout 5 xdotool windowfocus "$window"
echo "full screen: $size picture, and back to the window"

# The first close only unloads the game; the window stays, and nothing is written yet.
"$close_request" "$window" || fail "could not send the close request"
wait_until 10 has_window "Morvell 3\\.2\\.1" || fail "the window did not stay open without its game"
running || fail "the program ended on the first close"
[ ! -e "$settings" ] || fail "settings were written before the program ended"

# The second close ends the program and writes the settings.
"$close_request" "$(window_titled "Morvell 3\\.2\\.1")" || fail "could not send the second close"
wait_until 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end on the second close"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q '^zoomsize=4$' "$settings" || fail "settings lack zoomsize=4: $(cat "$settings")"
grep -q '^mute=False$' "$settings" || fail "settings lack mute=False"
echo "closing: first close unloaded, second ended with the settings written"
echo "PASS"
