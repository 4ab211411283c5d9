# Shared by the end-to-end scripts (sourced): failing, waiting and finding windows.

fail() {
  echo "FAIL: $*"
  exit 1
}
# wait_until <seconds> <command...>: polls until the command succeeds or time runs out.
wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}
window_titled() { timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_titled "$1")" ]; }
