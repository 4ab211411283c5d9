# Shared by the end-to-end scripts that drive the program under Xvfb; sourced, not run.
# The script sets `work` (its scratch folder) and `shots` (where a failed run's screenshots
# go) and appends what it starts to `started`; on exit those are stopped, and screenshots
# kept when the run failed.

started=()

finish() {
  local status=$?
  for p in "${started[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null || true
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

# Number of pixels that differ between two images.
pixels_differing() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  echo "${count%% *}"
}

same() { [ "$(pixels_differing "$1" "$2")" = "0" ]; }
