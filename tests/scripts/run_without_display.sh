#!/usr/bin/env bash
# scripts/run with no display stops before installing or building anything, says a display
# is needed and shows the headless runner's command for the same game.
#   run_without_display.sh <source folder>
set -uo pipefail
source_dir=${1:?usage: run_without_display.sh <source folder>}
out=$(cd /tmp && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u MORVELL_RUN_PRINT_ONLY \
  bash "$source_dir/scripts/run" "my games/Puzzle.sms" 2>&1)
status=$?
fail() { echo "FAIL: $1"; printf '%s\n' "$out"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -q "needs a display" <<<"$out" || fail "no word of the missing display"
grep -qF 'morvell-headless --frames 600 --png last-frame.png "/tmp/my games/Puzzle.sms"' <<<"$out" ||
  fail "no headless command for the game"
grep -qi "qt.qpa\|plugin" <<<"$out" && fail "Qt's own error came through"
echo "run_without_display: passed"
