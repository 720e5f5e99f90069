#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the loaders', the catalogue reader's and the settings file reader's libFuzzer targets with clang (address and undefined sanitizers) and runs each
# for the given number of seconds (default 10), starting from the committed corpus (fuzz/corpus/<target>: what earlier
# runs found, minimised) and seeds made by the fixture builders.
# Inputs that crash are left in build-fuzz/findings/<loader>/; what a run finds grows build-fuzz/corpus.
# With --merge, no run: build-fuzz/corpus, the committed corpus and the seeds are merged into a minimal fuzz/corpus
# (libFuzzer's -merge=1 keeps an input only for the coverage it adds), to be committed.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: bmp ico metafile jpeg tiff mo user_store
#   scripts/fuzz.sh --merge [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
merge=false
if [[ ${1:-} == --merge ]]; then
  merge=true
  shift
  seconds=0
else
  seconds=${1:-10}
  shift || true
fi
loaders=("$@")
((${#loaders[@]})) || loaders=(bmp ico metafile jpeg tiff mo user_store)
build=$root/build-fuzz
"$root/scripts/deps.sh"
# A new build folder is made for Ninja; one made before keeps its generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

# Line tables are all a finding's stack needs; full debug information would double the compile time.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DTINTWELL_FUZZ=ON -DBUILD_TESTING=OFF -DTINTWELL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target write_seeds $(printf 'fuzz_%s ' "${loaders[@]}")
rm -rf "$build/seeds"
QT_QPA_PLATFORM=offscreen "$build/bin/write_seeds" "$build/seeds"
# The catalogue reader starts from the shipped catalogues, in both byte orders.
mkdir -p "$build/seeds/mo"
for po in "$root"/locale/*.po; do
  name=$(basename "$po" .po)
  msgfmt --endianness=little -o "$build/seeds/mo/$name-little.mo" "$po"
  msgfmt --endianness=big -o "$build/seeds/mo/$name-big.mo" "$po"
done
# The settings file reader starts from a file as the program writes it and one edited by hand.
mkdir -p "$build/seeds/user_store"
printf '%s\n' '; Tintwell settings.' '[Software\zorVIK\Quelm\Forms\frmColorPicker]' '"WindowState"="0"' \
  '"Top"=dword:114' '"Left"=dword:-300' '"Width"=dword:226' '"Height"=dword:387' '"Position"="0"' \
  >"$build/seeds/user_store/written.conf"
printf '%s\r\n' '# mine' '  [software\ZORVIK\quelm]  ' '"OrvDateSeparator" = "-\x2f"' '"OrvShortDateFormat"="yyyy-mm-dd"' \
  '"Blob"=hex:00,00,00,00,00,00,f8,3f' 'stray text' '"Bad"="C:\path"' >"$build/seeds/user_store/edited.conf"

status=0
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0
for loader in "${loaders[@]}"; do
  committed=$root/fuzz/corpus/$loader
  mkdir -p "$build/corpus/$loader" "$build/findings/$loader" "$committed"
  if $merge; then
    merged=$build/merged/$loader
    rm -rf "$merged"
    mkdir -p "$merged"
    echo "== fuzz_$loader: merging into fuzz/corpus/$loader"
    (cd "$build/findings/$loader" &&
      "$build/bin/fuzz_$loader" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merged" "$committed" \
        "$build/corpus/$loader" "$build/seeds/$loader" 2>"$build/merge_$loader.log") || {
      status=1
      echo "merging fuzz_$loader's corpus failed:" >&2
      tail -n 20 "$build/merge_$loader.log" >&2
      continue
    }
    rm -rf "$committed"
    mv "$merged" "$committed"
    echo "   $(find "$committed" -type f | wc -l) inputs, $(du -sk "$committed" | cut -f1) KiB"
    continue
  fi
  echo "== fuzz_$loader for ${seconds}s"
  # New inputs go to the first folder, the build's own: the committed corpus changes only by a merge.
  if ! (cd "$build/findings/$loader" &&
        "$build/bin/fuzz_$loader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=1 "$build/corpus/$loader" "$committed" "$build/seeds/$loader" 2>"$build/fuzz_$loader.log"); then
    status=1
    echo "fuzz_$loader found a problem:" >&2
    tail -n 40 "$build/fuzz_$loader.log" >&2
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz_$loader.log" || true
  fi
done
exit $status
