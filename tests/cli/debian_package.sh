#!/usr/bin/env bash
# `make package`'s CPack configuration builds a Debian package that dpkg-deb
# reads, holding the installed files under /usr and depending on the runtime
# libraries and the font the game asks for.
# Usage: debian_package.sh BUILD_DIR WORK_DIR
set -eu
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/brawlbox_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single package in $work"; ls "$work"; exit 1; }
deb=${debs[0]}

info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = brawlbox ] || { echo "$info"; exit 1; }
[ "$(field Section)" = games ] || { echo "$info"; exit 1; }
depends=$(field Depends)
for p in libc6 libsdl2-2.0-0 libgl1 libfreetype6 libfontconfig1 libgsm1 libpng16-16 fonts-liberation2; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || { echo "Depends lacks $p: $depends"; exit 1; }
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/brawlbox ./usr/share/applications/io.github.brawlbox.brawlbox.desktop \
  ./usr/share/metainfo/io.github.brawlbox.brawlbox.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/brawlbox.png ./usr/share/man/man6/brawlbox.6.gz; do
  grep -qx "$f" <<< "$contents" || { echo "package lacks $f"; echo "$contents"; exit 1; }
done
echo "package $(basename "$deb"): $depends"
