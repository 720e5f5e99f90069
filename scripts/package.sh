#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tintwell's Debian package from the committed tree (HEAD) and checks it with lintian. The
# .deb, the .changes, the build log and lintian's report end in build/package/.
# DEB_BUILD_OPTIONS is passed on: DEB_BUILD_OPTIONS="nocheck parallel=2" scripts/package.sh builds
# without the tests, two jobs at a time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"

out=$root/build/package
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of what is committed, so that build folders and uncommitted edits stay out of the package.
if [[ -n $(git -C "$root" status --porcelain --untracked-files=no) ]]; then
  echo "Note: uncommitted changes are not in the package; it is built from HEAD." >&2
fi
mkdir "$work/tintwell"
git -C "$root" archive --format=tar HEAD | tar -x -C "$work/tintwell"

rm -rf "$out"
mkdir -p "$out"
echo "== dpkg-buildpackage (DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-})"
(cd "$work/tintwell" && dpkg-buildpackage -us -uc -b) 2>&1 | tee "$out/build.log"
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out/"

echo "== lintian"
# Warnings fail as errors do; the report keeps the informational tags too.
changes=$(ls "$out"/*.changes)
status=0
lintian --display-info --fail-on error,warning "$changes" 2>&1 | tee "$out/lintian.txt" || status=$?
if ((status != 0)); then
  echo "lintian found errors or warnings (see $out/lintian.txt)" >&2
  exit "$status"
fi
echo "Package: $(ls "$out"/tintwell_*.deb)"
