#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long capture of the screen picker on Xvfb (1920 x 1080): the real program captures for
# SOAK_MINUTES minutes at N = 201, then, started afresh, as long at N = 1920, while xdotool moves
# the pointer to a new place every second. At minute 1 and at the last minute the script reads the
# program's resident memory (VmRSS) and the X resources the server holds for it (XRes through
# xrestop: windows, GCs, pixmaps, every other resource, pixmap bytes); after each run it looks for
# a System V shared-memory segment of the program's that outlived it (ipcs -m, before and after).
# Goals: resident memory grows by less than 1 MiB from minute 1 to the last; the X resources are
# the same at both points; no segment is left once the program has exited.
# Exit 1 when a goal is missed or the program ends on its own, 2 when a run could not be set up
# as asked (the window, the picker, the capture or the matrix size did not come).
#   bench/soak_picker.sh                    2 x 10 minutes
#   SOAK_MINUTES=2 bench/soak_picker.sh     a trial: minute 1 and minute 2
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
minutes=${SOAK_MINUTES:-10}
[[ $minutes =~ ^[1-9][0-9]*$ ]] || { echo "SOAK_MINUTES must be a whole number of minutes, 1 or more" >&2; exit 2; }
"$root/scripts/deps.sh" xrestop x11-apps python3-xlib
# The build lock only around the build: the soak itself takes no part of it.
flock /tmp/tintwell-build.lock bash -c '
  [[ -f $2/CMakeCache.txt ]] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$2" -j2 --target tintwell >/dev/null' _ "$root" "$build"
program=$build/bin/tintwell

work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid="" bus_pid="" program_pid=""
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "soak_picker: $*" >&2; exit 2; }

# -displayfd: the server picks a free display and names it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY
# A session bus of its own, as on a desktop.
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS

# The program's segments: "SHMID BYTES" lines for those whose creator is PID.
segments_of() {
  awk -v pid="$1" 'FNR == NR { if ($3 == pid) mine[$1] = 1; next } ($2 in mine) { print $2, $5 }' \
    <(ipcs -m -p) <(ipcs -m)
}
all_segments() { ipcs -m | awk '$2 ~ /^[0-9]+$/ { print $2 }' | sort; }

# The X resources of the client that owns WINDOW: "windows GCs pixmaps other pixmap_bytes other_bytes",
# other being every other kind of resource counted together.
x_resources() {
  xrestop -b -m 1 | /usr/bin/python3 -c '
import re, sys
window, clients, client = int(sys.argv[1]), [], None
for line in sys.stdin:
    if re.match(r"^\d+ - ", line):
        client = {}
        clients.append(client)
    elif client is not None and ":" in line:
        key, value = (part.strip() for part in line.split(":", 1))
        client[key] = value.lstrip("~")
for c in clients:
    if "res_base" in c and int(c["res_base"], 16) == window & ~int(c["res_mask"], 16):
        other = sum(int(c[k]) for k in ("fonts", "pictures", "glyphsets", "colormaps", "passive grabs",
                                        "cursors", "unknowns"))
        print(c["windows"], c["GCs"], c["pixmaps"], other, c["pixmap bytes"], c["other bytes"])
        sys.exit(0)
sys.exit("xrestop lists no client that owns window %d" % window)' "$1"
}

cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / hz }' "/proc/$1/stat"; }
rss_kib() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$1/status"; }

# The bottom rows of the picker window (its status bar with the X and Y panels) in an xwd dump.
status_rows() {
  xwd -id "$1" -silent | /usr/bin/python3 -c '
import hashlib, struct, sys
data = sys.stdin.buffer.read()
header = struct.unpack(">25I", data[:100])
size, height, stride, colours = header[0], header[5], header[12], header[19]
pixels = size + colours * 12
print(hashlib.sha1(data[pixels + (height - 21) * stride:pixels + height * stride]).hexdigest())'
}

# Whether the X and Y panels follow the pointer: the status bar differs between two places.
panels_follow() {
  xdotool mousemove --sync 1500 900
  sleep 1
  local first
  first=$(status_rows "$1")
  xdotool mousemove --sync 1600 1000
  sleep 1
  [[ $(status_rows "$1") != "$first" ]]
}

close_window() {
  /usr/bin/python3 -c '
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object("window", int(sys.argv[1]))
w.send_event(protocol.event.ClientMessage(window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
             data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])), event_mask=X.NoEventMask)
d.flush()' "$1"
}

# Passes the pointer over every part of the windows, one xdotool run each: Qt makes the X cursor
# of a widget the first time the pointer enters it and keeps it, a resource that must not count as
# growth between the measuring points.
sweep_windows() {
  local window moves x y
  for window in "$@"; do
    eval "$(xdotool getwindowgeometry --shell --prefix SWEEP_ "$window")"
    moves=()
    for ((y = SWEEP_Y + 4; y < SWEEP_Y + SWEEP_HEIGHT; y += 12)); do
      for ((x = SWEEP_X + 4; x < SWEEP_X + SWEEP_WIDTH; x += 24)); do
        moves+=(mousemove "$x" "$y" sleep 0.01)
      done
    done
    xdotool "${moves[@]}"
  done
}

wait_for_window() { # TITLE_REGEX SECONDS: the first visible window whose title matches
  local id
  for _ in $(seq $(($2 * 5))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Sleeps until the absolute time $1 (seconds since the epoch, fractions allowed).
sleep_until() {
  local left
  left=$(awk -v t="$1" -v now="$EPOCHREALTIME" 'BEGIN { d = t - now; printf "%.3f", (d > 0 ? d : 0) }')
  sleep "$left"
}

table=() status=0 started=$EPOCHREALTIME
RANDOM=28 # the same walk of the pointer on every run

# soak N PAGE_UPS CHECK_X CHECK_Y
soak() {
  local n=$1 page_ups=$2 check_x=$3 check_y=$4
  local config=$work/config-$n
  mkdir -p "$config"
  local before
  before=$(all_segments)
  XDG_CONFIG_HOME=$config "$program" >"$work/program-$n.log" 2>&1 &
  program_pid=$!
  local main picker
  main=$(wait_for_window '^Tintwell ' 30) || fail "N = $n: the main window did not show"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # The picker's button, 17 x 17 at the window's top left corner.
  xdotool mousemove --sync $((X + 8)) $((Y + 8))
  for _ in $(seq 10); do
    xdotool click 1
    picker=$(wait_for_window '^Color Picker$' 3) && break
  done
  [[ -n ${picker:-} ]] || fail "N = $n: the picker did not open"
  xdotool windowfocus --sync "$picker"
  xdotool key alt+c
  sleep 0.5
  # From 21 in steps of 10; past the screen's larger side the spin box stops at it.
  xdotool key --repeat "$page_ups" --repeat-delay 20 Prior
  xdotool mousemove --sync "$check_x" "$check_y"
  eval "$(xdotool getwindowgeometry --shell --prefix PICKER_ "$picker")"
  local x y
  for x in 1500 1600 1900; do
    for y in 900 1000 1060; do
      if ((x >= X && x < X + WIDTH && y >= Y && y < Y + HEIGHT ||
        x >= PICKER_X && x < PICKER_X + PICKER_WIDTH && y >= PICKER_Y && y < PICKER_Y + PICKER_HEIGHT)); then
        fail "N = $n: a window covers ($x, $y), where the pointer is to rest"
      fi
    done
  done

  # N from the capture's shared-memory segment: the part of the N x N square inside the screen,
  # 4 bytes a pixel, and it only ever grows.
  local segment expected=$((n * n * 4))
  ((n > 1080)) && expected=$((1920 * 1080 * 4))
  for _ in $(seq 20); do
    sleep 1
    segment=$(segments_of "$program_pid")
    [[ ${segment#* } == "$expected" ]] && break
  done
  [[ $(wc -l <<<"$segment") == 1 && ${segment#* } == "$expected" ]] ||
    fail "N = $n: the capture's segment is '${segment:-none}', not $expected bytes"
  if ((n > 1080)); then
    echo "N = $n verified: with the pointer at ($check_x, $check_y) the capture's segment is the whole screen," \
      "1920 x 1080 x 4 = $expected bytes; only a square of 1920, the largest the spin box allows here, reaches" \
      "both sides from there"
  else
    echo "N = $n verified: with the pointer at ($check_x, $check_y) the capture's segment is $n x $n x 4 =" \
      "$expected bytes, and it has never been larger"
  fi
  panels_follow "$picker" || fail "N = $n: the X and Y panels do not follow the pointer"
  echo "N = $n capturing: the X and Y panels changed between two pointer places (screenshots of the" \
    "picker's status bar)"
  sweep_windows "$main" "$picker"
  echo "N = $n: the pointer went over both windows once before the soak (each widget's cursor made)"

  # The measuring points; before each the pointer rests outside the windows for 3 s, so no hover
  # or tip of the moment is counted.
  local t0=$EPOCHREALTIME points=(1) point second=0 rss=() xres=() cpu=()
  ((minutes > 1)) && points+=("$minutes")
  for point in "${points[@]}"; do
    while ((second < point * 60 - 3)); do
      sleep_until "$(awk -v t="$t0" -v s="$second" 'BEGIN { printf "%.3f", t + s }')"
      xdotool mousemove $((RANDOM % 1920)) $((RANDOM % 1080))
      second=$((second + 1))
    done
    xdotool mousemove 1900 1060
    sleep_until "$(awk -v t="$t0" -v m="$point" 'BEGIN { printf "%.3f", t + m * 60 }')"
    if ! kill -0 "$program_pid" 2>/dev/null; then
      echo "N = $n: the program ended before minute $point: $(cat "$work/program-$n.log")" >&2
      exit 1
    fi
    rss+=("$(rss_kib "$program_pid")")
    xres+=("$(x_resources "$main")") || fail "N = $n: no X resources read at minute $point"
    cpu+=("$(cpu_seconds "$program_pid")")
    second=$((point * 60))
    echo "N = $n, minute $point: VmRSS ${rss[-1]} KiB; windows GCs pixmaps other pixmap-bytes other-bytes:" \
      "${xres[-1]}; CPU ${cpu[-1]} s"
  done
  ((minutes > 1)) || { rss+=("${rss[0]}"); xres+=("${xres[0]}"); cpu+=("${cpu[0]}"); }
  panels_follow "$picker" || fail "N = $n: the capture had stopped by the last minute"
  echo "N = $n still capturing after the last minute: the X and Y panels still follow the pointer"

  xdotool windowfocus --sync "$picker"
  xdotool key Escape
  close_window "$main"
  local code=0
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.2; done
  wait "$program_pid" || code=$?
  local exited=$program_pid
  program_pid=""
  ((code == 0)) || fail "N = $n: the program exited with $code: $(cat "$work/program-$n.log")"
  sleep 1
  local left after
  left=$(segments_of "$exited")
  after=$(all_segments)

  local growth=$((rss[1] - rss[0])) verdict_rss=met verdict_x=met verdict_shm=met
  ((growth < 1024)) || { verdict_rss=MISSED; status=1; }
  [[ ${xres[0]} == "${xres[1]}" ]] || { verdict_x=MISSED; status=1; }
  [[ -z $left ]] || { verdict_shm=MISSED; status=1; }
  local row
  read -ra row <<<"${xres[0]}"
  table+=("$(printf '%5s  %-9s %9s %8s %5s %8s %6s %13s %12s %8s' "$n" "minute 1" "${rss[0]}" "${row[@]}" "${cpu[0]}")")
  if ((minutes > 1)); then
    read -ra row <<<"${xres[1]}"
    table+=("$(printf '%5s  %-9s %9s %8s %5s %8s %6s %13s %12s %8s' "$n" "minute $minutes" "${rss[1]}" "${row[@]}" \
      "${cpu[1]}")")
  fi
  table+=("$(printf '%5s  growth %+d KiB (goal under 1024: %s); X resources %s (goal flat: %s)' "$n" "$growth" \
    "$verdict_rss" "$([[ $verdict_x == met ]] && echo unchanged || echo changed)" "$verdict_x")")
  table+=("$(printf '%5s  shared memory: %d segments on the machine before, %d after; of the program'"'"'s, %d left after its exit (goal none: %s)' \
    "$n" "$(grep -c . <<<"$before" || true)" "$(grep -c . <<<"$after" || true)" "$(grep -c . <<<"$left" || true)" \
    "$verdict_shm")")
}

echo "Soak of the picker's capture: $minutes minutes at N = 201, then $minutes minutes at N = 1920, on $DISPLAY"
soak 201 18 500 500
soak 1920 200 959 540

echo
printf '%5s  %-9s %9s %8s %5s %8s %6s %13s %12s %8s\n' N point "VmRSS KiB" windows GCs pixmaps other "pixmap bytes" \
  "other bytes" "CPU s"
printf '%s\n' "${table[@]}"
echo "(CPU s: the program's processor time since it started; other: fonts, cursors, pictures and every other" \
  "kind of resource together)"
echo "the soak ran $(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) / 60 }') minutes"
exit $status
