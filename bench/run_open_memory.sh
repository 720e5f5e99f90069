#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Resident memory of the real program on Xvfb with a picture shown, above the same program with
# nothing opened: `tintwell FILE` for the 24 MP and 100 MP benchmark JPEGs and a 1-gigapixel LZW
# TIFF (40,000 x 25,000, made once by make_bench_images), each run until its work is done (its CPU
# time still for two seconds). Also its peak during the open (VmHWM), and the colour the window
# shows (Ctrl+Shift+C copies it; xclip reads it) against `tintwell-cli average` of the same file.
# Goals: shown at most 16 MiB above the empty program for the JPEGs, the peak at most that + 32
# MiB; the gigapixel picture's peak under 300 MiB; every colour the command line's.
#   bench/run_open_memory.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target tintwell tintwell-cli make_bench_images >/dev/null
images=$build/bench-images
if [[ ! -f $images/photo24.bmp ]]; then
  mkdir -p "$images"
  "$build/bin/make_bench_images" "$images"
fi
giga=$images/giga40000x25000.tif
if [[ ! -f $giga ]]; then
  echo "making $giga (a few minutes)"
  "$build/bin/make_bench_images" --tiff 40000 25000 "$giga.part"
  mv "$giga.part" "$giga"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs inside one Xvfb: the program with the file (or none), settled; prints "RSS_KIB HWM_KIB COLOUR".
cat >"$work/measure.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
program=$1
shift
export XDG_CONFIG_HOME=$(mktemp -d)
"$program" "$@" >/dev/null 2>&1 &
pid=$!
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 1
last=-1
still=0
while ((still < 4)); do
  now=$(cpu)
  if [[ $now == "$last" ]]; then still=$((still + 1)); else still=0; fi
  last=$now
  sleep 0.5
done
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
window=$(xdotool search --pid "$pid" --name '^Tintwell' | head -n 1)
xdotool windowfocus --sync "$window" key ctrl+shift+c
sleep 0.5
colour=$(xclip -o -selection clipboard 2>/dev/null || echo none)
kill -TERM "$pid"
wait "$pid" || true
echo "$rss $hwm $colour"
SH
chmod +x "$work/measure.sh"
measure() { xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$work/measure.sh" "$build/bin/tintwell" "$@"; }

read -r empty_rss empty_hwm _ < <(measure)
echo "nothing opened: resident $((empty_rss / 1024)) MiB"
status=0
for file in "$images/photo24.jpg" "$images/photo100.jpg" "$giga"; do
  read -r rss hwm colour < <(measure "$file")
  expected=$("$build/bin/tintwell-cli" average --format hex "$file" | awk '{print $1}')
  above=$(((rss - empty_rss) / 1024))
  peak=$(((hwm - empty_rss) / 1024))
  verdict=ok
  if [[ $file == "$giga" ]]; then
    ((hwm / 1024 < 300)) || verdict=MISSED
  else
    ((above <= 16 && peak <= above + 32)) || verdict=MISSED
  fi
  [[ $colour == "$expected" ]] || verdict="MISSED (window $colour, tintwell-cli $expected)"
  [[ $verdict == ok ]] || status=1
  echo "$(basename "$file"): shown +${above} MiB, peak +${peak} MiB (whole process: $((hwm / 1024)) MiB)," \
    "colour $colour: $verdict"
done
exit $status
