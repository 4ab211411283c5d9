#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a desktop would: the desktop
# entries, metainfo, file types and icons are checked with the desktop's own tools, then the
# installed program runs from its read-only folder under a window manager and keeps its
# files in the per-user data folder. Last, the Debian package is built from the same rules.
# Usage: install_e2e.sh <build folder> <send_close_request>
set -u

if [ -z "${MORVELL_E2E_DISPLAY:-}" ]; then
  for tool in xvfb-run xdotool openbox xprop identify desktop-file-validate appstreamcli \
    update-mime-database cpack dpkg-deb timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: '$tool' is not installed (scripts/setup installs it)"
      exit 77
    fi
  done
  MORVELL_E2E_DISPLAY=1 exec timeout --kill-after=10 200 \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

build=$1
close_request=$2

work=$(mktemp -d)
prefix="$work/prefix"
pid=
wm=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null; fi
  if [ -n "$wm" ] && kill -0 "$wm" 2>/dev/null; then kill "$wm" 2>/dev/null; fi
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/e2e_helpers.sh"

# --- the install -------------------------------------------------------------------------
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
for file in bin/morvell bin/morvell-3.2.0 bin/morvell-headless share/morvell/changelog.txt \
  share/morvell/demo.sms share/metainfo/org.morvell.Morvell.metainfo.xml \
  share/mime/packages/morvell-games.xml share/icons/hicolor/scalable/apps/morvell.svg; do
  [ -f "$prefix/$file" ] || fail "the install has no $file"
done

entries=("$prefix"/share/applications/*.desktop)
[ ${#entries[@]} -ge 2 ] || fail "expected a desktop entry per window program, found ${#entries[@]}"
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") does not validate"
  command=$(sed -n 's/^TryExec=//p' "$entry")
  [ -x "$prefix/bin/$command" ] || fail "$(basename "$entry") starts '$command', not installed"
  grep -q '^Categories=Game;Emulator;$' "$entry" || fail "$(basename "$entry"): categories"
  # Morvell alone lists the game file types (file_types.sh checks the defaults); a program
  # that lists types takes a file on its command line.
  if [ "$(basename "$entry")" = org.morvell.Morvell.desktop ]; then
    grep -q '^MimeType=.*application/x-sms-rom;' "$entry" || fail "$(basename "$entry"): types"
  fi
  if grep -q '^MimeType=' "$entry"; then
    grep -q '^Exec=.* %f$' "$entry" || fail "$(basename "$entry") offers types it cannot open"
  fi
done
appstreamcli validate --no-net --strict "$prefix/share/metainfo/org.morvell.Morvell.metainfo.xml" ||
  fail "the metainfo does not validate"

# The file types as a desktop's MIME database sees them.
mkdir -p "$work/mime/packages"
cp "$prefix/share/mime/packages/morvell-games.xml" "$work/mime/packages/"
update-mime-database "$work/mime" || fail "update-mime-database refused the file types"
grep -q '\*\.sms' "$work/mime/globs2" || fail "no *.sms glob in the MIME database"
grep -q 'application/x-gamegear-rom:\*\.gg' "$work/mime/globs2" || fail "no *.gg glob"

for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/morvell.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
    fail "icon $icon is not ${size}x${size}"
done
echo "install: programs, entries, metainfo, file types and icons in place and valid"

# --- the installed program, from a read-only folder --------------------------------------
chmod -R a-w "$prefix"
mkdir -p "$work/home/.config" "$work/home/data"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/data"
export SDL_AUDIODRIVER=dummy
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

"$prefix/bin/morvell" "$prefix/share/morvell/demo.sms" >"$work/program.log" 2>&1 &
pid=$!
wait_until 30 has_window "Morvell 3\\.2\\.1 - demo" || {
  cat "$work/program.log"
  fail "no window titled 'Morvell 3.2.1 - demo'"
}
window=$(window_titled "Morvell 3\\.2\\.1 - demo")
timeout 5 xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (16 x 16)' ||
  fail "the window carries no 16 x 16 icon"
timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null
timeout 5 xdotool mousemove --window "$window" 200 200
sleep 1

shots="$XDG_DATA_HOME/Morvell/folders/screenshots"
timeout 5 xdotool key --clearmodifiers F12 || fail "xdotool could not press F12"
wait_until 10 test -s "$shots/demo (0).bmp" || {
  import -window root "$work/screen.png" 2>/dev/null && cp "$work/screen.png" /tmp/install_e2e_screen.png
  fail "F12 wrote no screenshot into $shots (screen kept in /tmp/install_e2e_screen.png)"
}
for folder in "save states" "movie states" screenshots bookmarks temporary \
  "pro action replay" rewinds; do
  [ -d "$XDG_DATA_HOME/Morvell/folders/$folder" ] || fail "no per-user folder '$folder'"
done
[ ! -e "$prefix/bin/folders" ] || fail "working folders were made beside the installed program"
echo "installed program: window with its icon, screenshot in $shots"

"$close_request" "$window" || fail "could not send the close request"
wait_until 10 has_window "Morvell 3\\.2\\.1" || fail "the window did not stay open without its game"
"$close_request" "$(window_titled "Morvell 3\\.2\\.1")" || fail "could not send the second close"
wait_until 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ -f "$XDG_CONFIG_HOME/Morvell/Morvell.ini" ] || fail "no settings written"

# Halberd, where it is built, finds its palette in share/halberd/ and opens its window.
if [ -x "$prefix/bin/halberd" ]; then
  [ -f "$prefix/share/halberd/sms.pal" ] || fail "the install has no share/halberd/sms.pal"
  "$prefix/bin/halberd" >"$work/halberd.log" 2>&1 &
  pid=$!
  wait_until 30 has_window "Halberd" || { cat "$work/halberd.log"; fail "installed Halberd opened no window"; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=
  echo "installed Halberd: palette found, window open"
fi

# Brannock+, with nothing of its own to ship, still keeps its working folders per user,
# even where it could write beside the program (this test may run as root).
if [ -x "$prefix/bin/brannock-plus" ]; then
  [ -d "$prefix/share/brannock-plus" ] || fail "the install has no share/brannock-plus/"
  "$prefix/bin/brannock-plus" >"$work/brannock.log" 2>&1 &
  pid=$!
  wait_until 30 has_window "Brannock\\+" || { cat "$work/brannock.log"; fail "installed Brannock+ opened no window"; }
  for folder in states movies screenshots bookmarks temporary; do
    [ -d "$XDG_DATA_HOME/Brannock+/$folder" ] || fail "Brannock+ has no per-user folder '$folder'"
  done
  [ ! -e "$prefix/bin/states" ] || fail "Brannock+ made its folders beside the installed program"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=
  echo "installed Brannock+: working folders in $XDG_DATA_HOME/Brannock+"
fi

# --- the Debian package ------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
package=$(ls "$work"/package/morvell_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "cpack made no morvell_*.deb"
dpkg-deb -c "$package" >"$work/contents"
for file in ./usr/bin/morvell ./usr/share/applications/org.morvell.Morvell.desktop \
  ./usr/share/morvell/changelog.txt ./usr/share/icons/hicolor/48x48/apps/morvell.png; do
  grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
dpkg-deb -f "$package" Depends | grep -q libqt6widgets6 || fail "the package does not depend on Qt"
echo "package: $(basename "$package")"
echo "PASS"
