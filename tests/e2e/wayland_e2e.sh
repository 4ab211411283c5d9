#!/usr/bin/env bash
# Morvell on Qt's native Wayland plugin, under a headless Wayland compositor (sway with its
# headless back end): the window carries its desktop id, takes the keyboard focus and
# keys (F12 writes a screenshot), Esc enters and leaves full screen, and on a screen scaled
# by two the window keeps its size in logical units.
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
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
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
# start_compositor <scale>
start_compositor() {
  printf 'output HEADLESS-1 resolution 1280x1024 scale %s\ndefault_border none\n' "$1" >"$work/sway.conf"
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
}
stop_compositor() {
  kill "$compositor" 2>/dev/null
  wait "$compositor" 2>/dev/null
  compositor=
  rm -rf "${runtime:?}"/*
}
# The program's window as sway sees it: a JSON object, or nothing.
our_window() {
  swaymsg -t get_tree 2>/dev/null |
    jq -c '.. | objects | select(.app_id? == "org.morvell.Morvell")' | head -n 1
}
has_our_window() { [ -n "$(our_window)" ]; }
window_field() { our_window | jq -r "$1"; }
# A copy of the program folder and a home of its own: nothing of the developer's is touched.
mkdir -p "$work/program" "$work/home/.config"
cp "$program" "$work/program/morvell"
cp "$game" "$work/demo.sms"
shots="$work/program/folders/screenshots"
start_program() {
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work" \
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
wait_until 10 test "$(window_field .focused)" = true || fail "the window did not take the focus"
size1=$(window_field '"\(.rect.width)x\(.rect.height)"')
echo "scale 1: window ${size1}, focused"

sleep 1
key F12
wait_until 10 test -s "$shots/demo (0).bmp" || { cat "$work/program.log"; fail "F12 wrote no screenshot"; }
key Escape
wait_until 10 test "$(window_field .fullscreen_mode)" = 1 || fail "Esc did not go full screen"
wait_until 10 test "$(window_field .rect.width)" = 1280 || fail "full screen does not fill the screen"
key Escape
wait_until 10 test "$(window_field .fullscreen_mode)" = 0 || fail "Esc did not leave full screen"
wait_until 10 test "$(window_field '"\(.rect.width)x\(.rect.height)"')" = "$size1" ||
  fail "the window came back as $(window_field '"\(.rect.width)x\(.rect.height)"'), not $size1"
# After full screen the keys still reach the game's window.
wait_until 10 test "$(window_field .focused)" = true || fail "the focus was lost after full screen"
key F12
wait_until 10 test -s "$shots/demo (1).bmp" || fail "F12 after full screen wrote no screenshot"
echo "scale 1: keys, full screen and back"
stop_program
stop_compositor

# --- scale 2: the same logical size, drawn with twice the pixels ---------------------------
start_compositor 2
start_program
size2=$(window_field '"\(.rect.width)x\(.rect.height)"')
[ "$size2" = "$size1" ] || fail "at scale 2 the window is ${size2} logical units, at scale 1 ${size1}"
wait_until 10 test "$(window_field .focused)" = true || fail "the window did not take the focus"
key F12
wait_until 10 test -s "$shots/demo (2).bmp" || fail "F12 at scale 2 wrote no screenshot"
echo "scale 2: window ${size2}, focused, keys"
echo "PASS"
