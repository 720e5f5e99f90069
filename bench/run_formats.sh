#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The formats through the command line, in one hyperfine run: 10,000 colours through
# `show - --format all` (every format of each colour, the nearest colour name included) against the
# same colours through plain `show -` (the readouts and palette), through `--format hex` for the
# cost of the option itself, and through `--json`, whose objects now hold every format and four
# contrasts. Goal: `--format all` under one second.
#   bench/run_formats.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-30}
build=$root/build
"$root/scripts/deps.sh" hyperfine
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target tintwell-cli >/dev/null
work=$build/bench-formats
mkdir -p "$work"
/usr/bin/python3 -c "
import random
random.seed(1)
print('\n'.join('#%06X' % random.randrange(1 << 24) for _ in range(10000)))" >"$work/colours.txt"
cli=$build/bin/tintwell-cli
# A run that fails (or prints a line too few) would time nothing worth comparing.
for args in "" "--format all" "--format hex" "--json"; do
  lines=$("$cli" show - $args <"$work/colours.txt" | wc -l)
  [[ $lines == 10000 ]] || { echo "show - $args gave $lines lines, not 10000" >&2; exit 1; }
done
hyperfine --warmup 3 --runs "$runs" --export-json "$build/bench_formats.json" \
  -n show "$cli show - <$work/colours.txt" \
  -n all "$cli show - --format all <$work/colours.txt" \
  -n hex "$cli show - --format hex <$work/colours.txt" \
  -n json "$cli show - --json <$work/colours.txt" >/dev/null
/usr/bin/python3 - "$build/bench_formats.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
show, every, hex_ = runs["show"], runs["all"], runs["hex"]
print(f"10,000 colours through show - --format all: {every * 1000:.0f} ms (goal under 1000 ms)")
print(f"  against show - without --format {show * 1000:.0f} ms: {every / show:.2f} x")
print(f"  against show - --format hex {hex_ * 1000:.0f} ms: {every / hex_:.2f} x")
print(f"show - --json, with every format and four contrasts a colour: {runs['json'] * 1000:.0f} ms, "
      f"{runs['json'] / show:.2f} x show -")
PY
