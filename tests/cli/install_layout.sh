#!/usr/bin/env bash
# `make install DESTDIR=...`, with the default prefix and with PREFIX, lays
# out exactly the program, its desktop entry, icons, metainfo and manual page;
# the validators of the desktop's own tools pass on the installed files.
# Usage: install_layout.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -eu
src=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
id=io.github.brawlbox.brawlbox
sizes="16 22 24 32 48 64 128 256"

# As a user types it; the make of `make test` must not lend its job server.
install_into() { # DESTDIR [PREFIX=...]
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" install BUILD_DIR="$build" \
    DESTDIR="$1" "${@:2}" > "$work/make.log" 2>&1 || { cat "$work/make.log"; exit 1; }
}

expected_files() { # PREFIX without the leading slash
  {
    echo "$1/bin/brawlbox"
    echo "$1/share/applications/$id.desktop"
    echo "$1/share/metainfo/$id.metainfo.xml"
    echo "$1/share/man/man6/brawlbox.6.gz"
    for s in $sizes; do echo "$1/share/icons/hicolor/${s}x$s/apps/brawlbox.png"; done
  } | sort
}

check_layout() { # STAGE PREFIX
  diff <(expected_files "${2#/}") <(cd "$1" && find . -type f | sed 's|^\./||' | sort) \
    || { echo "unexpected layout under $1"; exit 1; }
}

install_into "$work/default"
check_layout "$work/default" /usr/local
install_into "$work/opt" PREFIX=/opt/brawlbox
check_layout "$work/opt" /opt/brawlbox

root=$work/default/usr/local
share=$root/share
# Hints and warnings count as failures too.
said=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) && [ -z "$said" ] \
  || { echo "desktop-file-validate: $said"; exit 1; }
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null \
  || { appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"; exit 1; }

# The entry starts what was installed, with the icon that was installed.
grep -qx "Exec=brawlbox" "$share/applications/$id.desktop"
grep -qx "Icon=brawlbox" "$share/applications/$id.desktop"
[ -x "$root/bin/brawlbox" ]
"$root/bin/brawlbox" --headless --ticks 5 >/dev/null

for s in $sizes; do
  got=$(identify -format '%m %w %h %A' "$share/icons/hicolor/${s}x$s/apps/brawlbox.png")
  case $got in
    "PNG $s $s True"|"PNG $s $s Blend") ;;
    *) echo "icon ${s}x$s is '$got'"; exit 1 ;;
  esac
done

# The manual page is --help's, and formats without a warning.
man=$share/man/man6/brawlbox.6.gz
zcat "$man" | grep -q '^\.TH BRAWLBOX "6"'
zcat "$man" | grep -q 'headless'
warnings=$(zcat "$man" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }

echo "installed and valid"
