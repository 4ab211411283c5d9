#!/usr/bin/env bash
# Which folder may include which: the console core nothing but itself, the features the core,
# shared code (tools, the host layers, the desktop front end) no program's folder, and no
# program another's. The headless runner stands in for every program and reads their
# edition descriptions, nothing else of theirs.
#   layering.sh <source folder>
set -euo pipefail
cd "${1:?usage: layering.sh <source folder>}"

failures=0
# refuse <folder> <pattern of includes it may not have> <why>
refuse() {
  local found
  found=$(grep -rnE "^#include \"($2)" --include='*.h' --include='*.cpp' "$1" || true)
  if [ -n "$found" ]; then
    echo "FAIL: $3:"
    echo "$found"
    failures=$((failures + 1))
  fi
}

refuse core '(host|features|tools|editions)/' "the console core includes more than itself"
refuse features '(host|tools|editions)/' "the features include more than the core"
refuse tools 'editions/' "the tools include a program's folder"
for area in host/platform host/input host/desktop host/palette; do
  refuse "$area" 'editions/[a-z_]+/' "shared code in $area includes a program's folder"
done
found=$(grep -rnE '^#include "editions/[a-z_]+/' --include='*.h' --include='*.cpp' host/headless |
  grep -vE '_edition\.h"' || true)
if [ -n "$found" ]; then
  echo "FAIL: the headless runner includes more of a program than its edition description:"
  echo "$found"
  failures=$((failures + 1))
fi
for program in editions/*/; do
  program=${program%/}
  others=$(ls -d editions/*/ | sed 's#/$##' | grep -vx "$program" | paste -sd'|')
  refuse "$program" "($others)/" "$program includes another program's folder"
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "layering: every folder includes only what it may"
