#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package on a fresh Debian 12, as root: built by scripts/package.sh, installed with apt,
# its programs run from /usr, its desktop files validated, then removed without a trace. Stops at
# the first failure and says what failed.
#   tests/package/check-package.sh            (DEB_BUILD_OPTIONS is passed on to the build)
#   tests/package/check-package.sh FILE.deb   (a package built before: checked without building)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tests/package
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# What each check saw, for the record of a run.
say() { echo "== $*"; }
[[ $(id -u) -eq 0 ]] || fail "run as root: the package is installed and removed with apt-get"

if (($# > 0)); then
  deb=$(realpath "$1")
  [[ -f $deb ]] || fail "$1 is no file"
else
  "$root/scripts/package.sh" || fail "scripts/package.sh"
  deb=$root/build/package/tintwell_$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)_$(dpkg --print-architecture).deb
  [[ -f $deb ]] || fail "$deb was not built"
fi
version=$(dpkg-deb -f "$deb" Version)

export DEBIAN_FRONTEND=noninteractive
apt-get install -y "$deb" || fail "apt-get install $deb"
mapfile -t files < <(dpkg -L tintwell | while read -r path; do [[ -f $path || -L $path ]] && echo "$path"; done)
((${#files[@]} > 0)) || fail "dpkg -L tintwell lists no files"
say "installed $(basename "$deb"): ${#files[@]} files"

[[ $(command -v tintwell) == /usr/bin/tintwell ]] || fail "tintwell is not /usr/bin/tintwell"
answer=$(tintwell --version 2>&1) || fail "tintwell --version: $answer"
[[ $answer == "Tintwell $version" ]] || fail "tintwell --version: $answer"
shown=$(tintwell-cli show 336699) || fail "tintwell-cli show 336699"
grep -qx 'original *#336699 *51,102,153' <<<"$shown" && grep -qx 'inverse *#CC9966 *204,153,102' <<<"$shown" || fail "tintwell-cli show 336699 printed: $shown"
say "$(command -v tintwell) --version: $answer"
say "tintwell-cli show 336699:"
echo "$shown"

# The file commands load their modules from the multiarch folder. Both pictures are one flat colour,
# which the half-count rule gives back one level up per channel (stats/average_colour.h): exactly so
# for the TIFF (lossless LZW), within the decoder's rounding for the JPEG (quality 100).
modules=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tintwell
for module in tintwell-cli-stream.so tintwell-cli-bitmap.so; do
  [[ -f $modules/$module ]] || fail "$modules/$module is missing"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/112233.tif" "$here/336699.jpg" "$work/"
tiff=$(tintwell-cli average "$work/112233.tif") || fail "tintwell-cli average of a TIFF"
[[ $tiff == "#122334 "* ]] || fail "tintwell-cli average of 112233.tif printed: $tiff"
jpeg=$(tintwell-cli average --format decimal "$work/336699.jpg") || fail "tintwell-cli average of a JPEG"
read -r red green blue < <(grep -o '[0-9]\+,[0-9]\+,[0-9]\+' <<<"$jpeg" | head -n 1 | tr , ' ') || true
for pair in "${red:-x} 52" "${green:-x} 103" "${blue:-x} 154"; do
  read -r got want <<<"$pair"
  [[ $got =~ ^[0-9]+$ ]] && ((got >= want - 2 && got <= want + 2)) ||
    fail "tintwell-cli average of 336699.jpg printed: $jpeg"
done
# Both roads: info goes through the bitmap module and Qt.
tintwell-cli info "$work/336699.jpg" >/dev/null || fail "tintwell-cli info (the bitmap module)"
say "modules in $modules: $(cd "$modules" && echo *)"
say "tintwell-cli average 112233.tif: $tiff"
say "tintwell-cli average --format decimal 336699.jpg: $jpeg"

id=example.tintwell.Tintwell
desktop-file-validate "/usr/share/applications/$id.desktop" || fail "desktop-file-validate $id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate $id.metainfo.xml"
page=$(man -w tintwell) || fail "man -w tintwell"
cli_page=$(man -w tintwell-cli) || fail "man -w tintwell-cli"
say "desktop entry and metainfo valid; man -w: $page $cli_page"

apt-get remove -y tintwell || fail "apt-get remove tintwell"
left=()
for path in "${files[@]}"; do
  [[ -e $path || -L $path ]] && left+=("$path")
done
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
echo "The package installed, ran and left nothing behind (${#files[@]} files)."
