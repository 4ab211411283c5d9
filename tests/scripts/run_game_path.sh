#!/usr/bin/env bash
# scripts/run names the game from where it was started: relative paths, paths with spaces
# given as several arguments, quotes, absolute paths and no game at all.
#   run_game_path.sh <source folder>
set -euo pipefail
source_dir=${1:?usage: run_game_path.sh <source folder>}
run=$source_dir/scripts/run

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/elsewhere/my games"

failures=0
# check <expected> <arguments...>: what scripts/run hands the program, started in $work/elsewhere.
check() {
  local expected=$1
  shift
  local got
  got=$(cd "$work/elsewhere" && MORVELL_RUN_PRINT_ONLY=1 bash "$run" "$@")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: run $* gave '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check "$work/elsewhere/demo.sms" demo.sms
check "$work/elsewhere/../demo.gg" ../demo.gg
check "$work/elsewhere/my games/Puzzle.sms" my games/Puzzle.sms
check "$work/elsewhere/my games/Puzzle.sms" '"my games/Puzzle.sms"'
check "/games/Puzzle.zip" /games/Puzzle.zip
check "$(cd "$source_dir" && pwd)/build/cartridges/demo.sms"

[ "$failures" -eq 0 ] || exit 1
echo "run_game_path: all passed"
