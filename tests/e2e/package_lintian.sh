#!/usr/bin/env bash
# Builds the Debian package from the build folder and has lintian check it: no errors, no
# warnings, and none of its hardening notes (the package is built with Debian's flags).
# Usage: package_lintian.sh <build folder>
set -u
for tool in cpack lintian dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: '$tool' is not installed (scripts/setup installs it)"
    exit 77
  fi
done
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/e2e_helpers.sh"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
package=$(ls "$work"/package/morvell_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "cpack made no morvell_*.deb"

(cd "$work" && lintian --display-info --fail-on error,warning "$package") >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"
grep -q 'hardening-' "$work/lintian.log" && fail "the programs lack some of Debian's hardening"
echo "PASS: $(basename "$package") is clean"
