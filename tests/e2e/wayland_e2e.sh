#!/usr/bin/env bash
# Morvell on Qt's native Wayland plugin, under a headless Wayland compositor (sway with its
# headless back end): the window carries its desktop id, takes the keyboard focus and
# keys (F12 writes a screenshot), Esc enters and leaves full screen, and on a screen scaled
# by two the window and the full-screen window are sized in logical units.
# Usage: wayland_e2e.sh <morvell executable> <demo cartridge>
set -u
for tool in sway swaymsg wtype jq timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: '$tool' is not installed (scripts/setup installs it)"
    exit 77
  fi
done
qt_plugins=$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n 1)
[ -n "$qt_plugins" ] || { echo "SKIPPED: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }
program=$1
game=$2

work=$(mktemp -d)
chmod 755 "$work"
pid=
compositor=
keyboard=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$keyboard" ] && kill "$keyboard" 2>/dev/null
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/e2e_helpers.sh"

# sway will not run as root; then it runs as nobody and the program reaches its socket by
# full path.
runtime="$work/runtime"
mkdir -p "$runtime"
chmod 700 "$runtime"
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$runtime"
  as_compositor=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# start_compositor <scale> [<width>x<height>]
start_compositor() {
  # Floating, the window keeps the size it asks for, as on a desktop that does not tile.
  printf '%s\n' "output HEADLESS-1 resolution ${2:-1280x1024} scale $1" 'default_border none' \
    'for_window [app_id="org.morvell.Morvell"] floating enable' >"$work/sway.conf"
  chmod 644 "$work/sway.conf"
  env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_compositor[@]}" \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  compositor=$!
  wait_until 20 compgen -G "$runtime/sway-ipc.*.sock" >/dev/null ||
    { cat "$work/sway.log"; fail "sway did not start"; }
  export SWAYSOCK
  SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
  wait_until 10 test -S "$runtime/wayland-1" || fail "sway made no Wayland socket"
  export WAYLAND_DISPLAY="$runtime/wayland-1"
  # The headless seat has no keyboard, and one that comes and goes with each wtype call never
  # reaches a window that is already open: a virtual keyboard stays for the whole run.
  wtype -s 600000 &
  keyboard=$!
  wait_until 10 bash -c 'swaymsg -t get_inputs | grep -q virtual_keyboard' ||
    fail "no virtual keyboard on the seat"
}
stop_compositor() {
  kill "$keyboard" 2>/dev/null
  wait "$keyboard" 2>/dev/null
  keyboard=
  kill "$compositor" 2>/dev/null
  wait "$compositor" 2>/dev/null
  compositor=
  rm -rf "${runtime:?}"/*
}
# The program's main window (or with "full", its full-screen window) as sway sees it: a JSON
# object, or nothing.
our_window() {
  local mode=0
  [ "${1:-}" = full ] && mode=1
  swaymsg -t get_tree 2>/dev/null |
    jq -c ".. | objects | select(.app_id? == \"org.morvell.Morvell\" and .fullscreen_mode == $mode)" |
    head -n 1
}
has_our_window() { [ -n "$(our_window)" ]; }
# window_field <jq filter> [full]
window_field() { our_window "${2:-}" | jq -r "$1"; }
# field_is <jq filter> <value> [full]: evaluated anew each time wait_until polls it.
field_is() { [ "$(window_field "$1" "${3:-}")" = "$2" ]; }
size_filter='"\(.rect.width)x\(.rect.height)"'
has_full_screen_window() { [ -n "$(our_window full)" ]; }
no_full_screen_window() { ! has_full_screen_window; }
# A copy of the program folder and a home of its own: nothing of the developer's is touched.
mkdir -p "$work/program" "$work/home/.config" "$work/program-runtime"
chmod 700 "$work/program-runtime"
cp "$program" "$work/program/morvell"
cp "$game" "$work/demo.sms"
shots="$work/program/folders/screenshots"
start_program() {
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/program-runtime" \
    SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=wayland "$work/program/morvell" "$work/demo.sms" \
    >"$work/program.log" 2>&1 &
  pid=$!
  wait_until 30 has_our_window || { cat "$work/program.log"; fail "no Wayland window with the desktop id"; }
}
stop_program() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}
key() { timeout 5 wtype -k "$1" || fail "wtype could not press $1"; }

# --- scale 1: focus, keys, full screen -----------------------------------------------------
start_compositor 1
start_program
grep -qi "xcb\|could not load the qt platform plugin" "$work/program.log" &&
  { cat "$work/program.log"; fail "the program did not take the Wayland plugin"; }
wait_until 10 field_is .focused true || fail "the window did not take the focus"
# 1024 logical units high: room for the picture at zoom 4.
wait_until 10 field_is .rect.width 1024 ||
  fail "the window is $(window_field .rect.width) wide, not 1024 (zoom 4)"
size1=$(window_field "$size_filter")
echo "scale 1: window ${size1}, focused"

sleep 1
key F12
wait_until 10 test -s "$shots/demo (0).bmp" || { cat "$work/program.log"; fail "F12 wrote no screenshot"; }
key Escape
wait_until 10 has_full_screen_window || fail "Esc did not go full screen"
wait_until 10 field_is "$size_filter" 1280x1024 full ||
  fail "full screen is $(window_field "$size_filter" full), not the screen"
wait_until 10 field_is .focused true full || fail "the full-screen window has no focus"
key Escape
wait_until 10 no_full_screen_window || fail "Esc did not leave full screen"
wait_until 10 field_is "$size_filter" "$size1" ||
  fail "the window came back as $(window_field "$size_filter"), not $size1"
# After full screen the keys still reach the game's window.
wait_until 10 field_is .focused true || fail "the focus was lost after full screen"
key F12
wait_until 10 test -s "$shots/demo (1).bmp" || fail "F12 after full screen wrote no screenshot"
echo "scale 1: keys, full screen and back"
stop_program
stop_compositor

# --- scale 2: the window sized in logical units ----------------------------------------
# 2560x1600 pixels at scale 2 are 1280x800 logical units, room for the picture at zoom 3
# (768 wide); a window sized from device pixels would take zoom 4.
start_compositor 2 2560x1600
start_program
wait_until 10 field_is .focused true || fail "the window did not take the focus"
wait_until 10 field_is .rect.width 768 ||
  fail "at scale 2 the window is $(window_field .rect.width) wide, not 768 (zoom 3)"
size2=$(window_field "$size_filter")
key F12
wait_until 10 test -s "$shots/demo (2).bmp" || fail "F12 at scale 2 wrote no screenshot"
key Escape
wait_until 20 field_is "$size_filter" 1280x800 full ||
  fail "full screen at scale 2 is not the 1280x800 screen: $(swaymsg -t get_tree |
    jq -c '.. | objects | select(.app_id? == "org.morvell.Morvell") | [.fullscreen_mode, .rect]')"
echo "scale 2: window ${size2}, focused, keys, full screen"
echo "PASS"
