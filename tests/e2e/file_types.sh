#!/usr/bin/env bash
# The installed file types as a desktop sees them, in a data folder of their own: Morvell
# alone is the default for the console's game files, no entry claims zip archives, and
# each window program has its own generic name and icon.
# Usage: file_types.sh <build folder>
set -u
for tool in xdg-mime update-desktop-database update-mime-database; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: '$tool' is not installed (scripts/setup installs it)"
    exit 77
  fi
done
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/e2e_helpers.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 ||
  { cat "$work/mime.log"; fail "update-mime-database failed"; }

# A desktop with nothing but this install and no choices of the user's.
mkdir -p "$work/home/config" "$work/home/data"
query_default() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_CONFIG_DIRS="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_DATA_DIRS="$prefix/share" xdg-mime query default "$1"
}
for type in application/x-sms-rom application/x-gamegear-rom; do
  got=$(query_default "$type")
  [ "$got" = org.morvell.Morvell.desktop ] || fail "default for $type is '$got', not Morvell"
done
got=$(query_default application/zip)
[ -z "$got" ] || fail "zip archives open with '$got' by default"

entries=("$prefix"/share/applications/*.desktop)
[ ${#entries[@]} -ge 2 ] || fail "expected a desktop entry per window program, found ${#entries[@]}"
grep -l 'application/zip' "${entries[@]}" && fail "an entry claims every zip archive"
generic_names=()
for entry in "${entries[@]}"; do
  id=$(basename "$entry")
  if [ "$id" != org.morvell.Morvell.desktop ]; then
    grep -q '^MimeType=' "$entry" && fail "$id lists file types; only Morvell should"
  fi
  generic_names+=("$(sed -n 's/^GenericName=//p' "$entry")")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] &&
    [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "$id: no icon '$icon'"
done
[ "$(printf '%s\n' "${generic_names[@]}" | sort -u | grep -c .)" -eq ${#entries[@]} ] ||
  fail "generic names are shared: ${generic_names[*]}"
# The editions are told apart from Morvell at a glance.
for id in org.morvell.BrannockPlus org.morvell.Halberd; do
  entry="$prefix/share/applications/$id.desktop"
  [ ! -f "$entry" ] || ! grep -q '^Icon=morvell$' "$entry" || fail "$id shows Morvell's icon"
done
echo "PASS: Morvell opens .sms and .gg by default; no entry claims zip archives"
