#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks that the C++ files follow .clang-format, builds Tintwell twice
# (optimised, and with AddressSanitizer and UndefinedBehaviorSanitizer), runs every test of both
# builds through CTest, and gives each image loader a short fuzzing run in between; then builds
# the Debian package and holds it to lintian.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
"$root/scripts/deps.sh"
# A new build folder is made for Ninja; one made before keeps its generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

echo "== layout (.clang-format)"
"$root/scripts/check-format.sh"

echo "== optimised build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DTINTWELL_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

echo "== fuzzing smoke (each loader, a few seconds)"
"$root/scripts/fuzz.sh" 10

echo "== sanitizer build (address, undefined)"
# -O1 with line tables only: a third of the compile time of -O2 with full debug information, and
# every report still names the function, the file and the line.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DTINTWELL_SANITIZE=ON -DTINTWELL_WERROR=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-asan" && ctest --output-on-failure -j"$jobs")

echo "== Debian package (without its tests, which ran above) and lintian"
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" "$root/scripts/package.sh"
