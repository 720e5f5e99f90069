#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes data/screenshot-main-window.png, the screenshot the metainfo names: the real program on a
# private Xvfb with the benchmark's photo-like picture (1200 x 800, made afresh) opened.
#   scripts/screenshot.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
build=$root/build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target tintwell main_window_screenshot make_bench_images >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make_bench_images" --tiff 1200 800 "$work/photo.tif"
"$build/bin/main_window_screenshot" "$build/bin/tintwell" "$work/photo.tif" "$root/data/screenshot-main-window.png"
echo "data/screenshot-main-window.png"
