#!/usr/bin/env bash
# Real key events into the real program: the demo cartridge's ship follows a held Right
# arrow, and Enter (the pause key) freezes the game until it is pressed again.
#
#   input_keys.sh <morvell program> <demo.sms>
#
# Runs under its own Xvfb. Screenshots of a failed run are kept in ./input_keys_shots
# (or $INPUT_KEYS_SHOTS).
set -euo pipefail

program=${1:?usage: input_keys.sh <morvell program> <demo.sms>}
game=${2:?usage: input_keys.sh <morvell program> <demo.sms>}

# 77: a tool the test needs is missing, so the test is skipped rather than failed.
for tool in xvfb-run xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "input_keys: $tool is missing"; exit 77; }
done

if [ -z "${INPUT_KEYS_UNDER_XVFB:-}" ]; then
  export INPUT_KEYS_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
shots=${INPUT_KEYS_SHOTS:-$PWD/input_keys_shots}
source "$(dirname "$0")/e2e_helpers.sh"
trap finish_run EXIT

# A fresh settings store: the default bindings (arrows, Z, Enter) and no joystick.
export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
"$program" "$game" &
started+=($!)

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Morvell' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the main window did not appear"
sleep 1
xdotool windowfocus --sync "$window"

# Where the picture lies in the window: below the menu bar, 256 x 192 scaled evenly.
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH / 256))
top=$((HEIGHT - 192 * scale))
[ "$scale" -ge 1 ] && [ "$top" -ge 0 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"

shot() { import -window "$window" "$work/$1.png"; }

# The side panel's X and Y readouts (console pixels 200..255 x 24..39): the panel never
# scrolls, and only the ship's position changes them.
readout() {
  convert "$work/$1.png" -crop "$((56 * scale))x$((16 * scale))+$((200 * scale))+$((top + 24 * scale))" \
    +repage "$work/$1-readout.png"
  echo "$work/$1-readout.png"
}


# Leave the title: it waits for button 1 (Z) seen on a pad read.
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
shot right_held
xdotool keyup Right
same "$(readout running2)" "$(readout right_held)" && fail "holding Right did not move the ship"

# Enter acts on its press: the pause interrupt, whose handler freezes the demo.
xdotool key Return
sleep 0.5
shot paused1
sleep 1
shot paused2
same "$work/paused1.png" "$work/paused2.png" || fail "Enter did not pause the demo"

xdotool keydown Right
sleep 1
shot paused_right
xdotool keyup Right
same "$(readout paused2)" "$(readout paused_right)" || fail "the ship moved while paused"

xdotool key Return
sleep 1
shot resumed
same "$work/paused2.png" "$work/resumed.png" && fail "a second Enter did not resume the demo"

echo "input_keys: 1 passed, 0 failed"
