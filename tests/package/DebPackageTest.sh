#!/usr/bin/env bash
# Makes the Debian package from the build tree (CPack: a few seconds), unpacks it into a
# temporary folder, moves the unpacked tree elsewhere and plays the game headless from it:
# the package must hold everything the game reads, found from the binary's own folder.
# Usage: DebPackageTest.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quodra_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends names no $needed"
done
if grep -q -- '-dev\b' <<<"$depends"; then fail "Depends names a -dev package"; fi

dpkg-deb -x "$deb" "$work/unpacked"
mv "$work/unpacked" "$work/moved"  # nothing may point back at where it was built or unpacked
root=$work/moved/usr
for file in bin/quodra share/applications/com.quodra.game.desktop share/metainfo/com.quodra.game.metainfo.xml \
    share/icons/hicolor/scalable/apps/com.quodra.game.svg share/quodra/content/catalogue.json; do
  [[ -f $root/$file ]] || fail "the package has no $file"
done
for size in 48 64 128 256 512; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/com.quodra.game.png
  [[ -f $icon ]] || fail "no ${size}px icon"
  # The PNG header's width and height, big-endian, at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [[ $width == "$size" && $height == "$size" ]] || fail "the ${size}px icon is ${width}x${height}"
done

"$root/bin/quodra" --headless --frames 240 --fixed-dt 0.016 --data-dir "$work/data" --log-file "$work/game.log" \
  --screenshot "$work/last.png" >"$work/stdout" 2>&1 || { cat "$work/stdout"; fail "the unpacked game failed"; }
if grep -E '^(error|warning):' "$work/game.log"; then fail "the unpacked game logged the lines above"; fi
[[ -s $work/last.png ]] || fail "the unpacked game drew no frame"
echo "the unpacked game ran: $(wc -l <"$work/game.log") log lines"
