#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's Open Image road on the 24 MP and 100 MP benchmark JPEGs and the 24 MP LZW TIFF,
# against the bare decode of the same file in the same run (the decoder into a sink that keeps
# nothing, as djpeg and tiffinfo -D decode; medians of five repetitions, taken in random order
# so that a machine that speeds up or slows down during the run favours none of them): the road
# the window takes now (one decode counted and reduced for the preview), and, for comparison, the
# one it took
# before (the whole picture decoded, a copy scaled for the preview, the colour counted from it),
# and the command line's road (the counts alone) for what the preview adds to it, the counts
# counted on the decoder's own thread for what the second core saves.
# Also one repaint against the scaling it no longer repeats.
# Goals: the window's road at most 1.1 x the bare decode; a repaint under 1 ms.
#   bench/run_preview.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_preview make_bench_images >/dev/null
images=$build/bench-images
if [[ ! -f $images/photo24.bmp ]]; then
  mkdir -p "$images"
  "$build/bin/make_bench_images" "$images"
fi
status=0
for image in photo24.jpg photo100.jpg photo24.tif; do
  json=$build/bench_preview_${image%.*}_${image##*.}.json
  QT_QPA_PLATFORM=offscreen "$build/bin/bench_preview" "$images/$image" --benchmark_format=json \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true >"$json" 2>/dev/null
  /usr/bin/python3 - "$json" "$image" <<'PY' || status=1
import json, sys
runs = {b["run_name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
ms = lambda name: runs[name]["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[runs[name]["time_unit"]]
bare = ms("BM_BareDecode")
road = ms("BM_StreamedRoad") / bare
before = ms("BM_OpenImageRoad") / bare
print(f"{sys.argv[2]}: bare decode {bare:.1f} ms; Open Image road {ms('BM_StreamedRoad'):.1f} ms = {road:.2f} x "
      f"(goal 1.1); the colour's counts alone {ms('BM_CountOnly') / bare:.2f} x, "
      f"on the decoder's thread {ms('BM_CountOnDecoderThread') / bare:.2f} x; "
      f"before: {ms('BM_OpenImageRoad'):.1f} ms = {before:.2f} x; "
      f"repaint {ms('BM_PreviewPaint') * 1000:.1f} us (goal < 1000)")
sys.exit(0 if road <= 1.1 and ms("BM_PreviewPaint") < 1 else 1)
PY
done
exit $status
