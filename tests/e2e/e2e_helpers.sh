# Shared by the end-to-end scripts (sourced): clean-up, failing, waiting, finding windows and
# comparing screenshots.

# The exit trap of a script that sets `work` (its scratch folder) and `shots` (where a failed
# run's screenshots and logs go); it stops the process ids in `pid`, `wm` and `started`.
started=()
finish_run() {
  local status=$?
  for p in ${pid:-} ${wm:-} "${started[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    mkdir -p "$shots" && cp "$work"/*.png "$work"/*.log "$shots"/ 2>/dev/null || true
    echo "screenshots kept in $shots"
  fi
  rm -rf "$work"
  exit "$status"
}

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

# Number of pixels that differ between two images.
pixels_differing() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  echo "${count%% *}"
}
same() { [ "$(pixels_differing "$1" "$2")" = "0" ]; }
