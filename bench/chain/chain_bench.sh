#!/usr/bin/env bash
# The whole chain through scripts/demo, at the shipped rates (RTC/*/rtc.conf): face-to-wheels
# latency, and CPU of every process with nobody and with one face in front of the sensor.
# Run by hand, after building the project (the chain's programs and chain_line_stamp from this
# directory); about four minutes with the defaults, not by ctest:
#
#   bench/chain/chain_bench.sh [--build DIR] [--out DIR] [--runs N] [--transitions K] [--window S]
#
#   --build DIR      build tree holding the chain's programs and chain_line_stamp
#                    (default: $BUILD_DIR, else <source>/build)
#   --out DIR        scenes, one run directory per chain run and summary.txt (default: a new
#                    directory under /tmp)
#   --runs N         chain runs per colour size for the latency, default 4: each run has its own
#                    phase between the sensor's frames and Visander's cycles (both 30 Hz)
#   --transitions K  turns of the face per run, about 1.5 s apart, default 10
#   --window S       seconds of the CPU window, taken after 3 s of warm-up, default 15
#
# Face to wheels. The scene plays a face (pitch 5) looking straight for frames 0-45 and left (yaw
# 30) for frames 46-91 of a 92-frame loop at 30 frames a second; each switch falls between two
# frames, so no frame shows an angle in between. The simulated sensor makes frame n available
# (n + 1) / 30 s after its clock starts, which happens when the first SDK call loads the scene:
# GetDefaultKinectSensor in Visander's onActivated, between its output lines "KinectSensor Open"
# and "onActivated_ColorImage_set". Everything between the first line and the clock start is the
# scene load (the JSON and the synthetic picture, milliseconds at 1920x1080); between the clock
# start and the second line only the sensor object is made and opened (microseconds). The clock
# start is therefore taken as the moment the second line appears in VisanderComp.out, stamped on
# CLOCK_MONOTONIC (the sensor's steady_clock and basesim's log clock) by chain_line_stamp; the
# distance between the two lines is reported as the most the clock start can lie earlier. Each
# switch is matched with the first frame in basesim's log, at or after the switching frame's
# availability, that carries the new wheel values: "0 0" for left, "7 11" for straight. Beside it:
# the sum of the execution-context periods of Visander, Direction, Trevolo and KestroRTC from
# their rtc.conf, the most a periodic chain can add by waiting for the next cycle of each stage.
#
# CPU. utime + stime from /proc/<pid>/stat of every process scripts/demo started, over the window;
# the demo's own shell, with the short-lived processes of its status loop, is shown as "demo
# monitor" beside the demo's four rtctl print monitors, all outside the chain. VisanderComp is also
# shown per thread. With nobody in front of the sensor a second window follows with the rtctl
# print monitors stopped: every writer then serves only the chain's own connections. The colour
# pipeline (Visander copying, converting and showing 1920x1080 frames, Xvfb drawing them) is
# separated by running each scene twice: with 1920x1080 and with 64x36 colour frames. The
# difference is the colour pipeline; the 64x36 run is the chain without it. Xvfb is always used
# (DISPLAY is unset), so the X server's share is measured too.
set -euo pipefail

usage() {
  echo "usage: chain_bench.sh [--build DIR] [--out DIR] [--runs N] [--transitions K] [--window S]" >&2
  exit 2
}

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
out="" runs=4 transitions=10 window=15
while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    --transitions) [ $# -ge 2 ] || usage; transitions=$2; shift 2 ;;
    --window) [ $# -ge 2 ] || usage; window=$2; shift 2 ;;
    *) usage ;;
  esac
done
for n in "$runs" "$transitions" "$window"; do [[ "$n" =~ ^[1-9][0-9]*$ ]] || usage; done
build=$(cd "$build" && pwd)
stamp=$build/bench/chain/chain_line_stamp
for program in "$stamp" "$build/RTC/Visander/VisanderComp" "$build/tools/basesim/basesim"; do
  [ -x "$program" ] || { echo "chain_bench: $program is not built" >&2; exit 1; }
done
out=${out:-$(mktemp -d /tmp/chain-bench.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
summary=$out/summary.txt
: >"$summary"
say() { echo "$*" | tee -a "$summary"; }

RATE=30           # [frames/s] the sensor's
# Frames the face holds one direction: about 1.5 s, and not a multiple of 3, so that from one switch
# to the next the 30 Hz frames meet the 100 Hz cycles downstream in each of their three phases.
HALF=46
WARMUP=3          # [s] after wiring, before the CPU window
ticks=$(getconf CLK_TCK)

scene() { # scene FILE WIDTH HEIGHT face|nobody
  local bodies='[]'
  if [ "$4" = face ]; then
    # Each switch half a frame before frame HALF and frame 0 of the next loop.
    bodies=$(awk -v h=$HALF -v r=$RATE 'BEGIN {
      a = (h - 0.5) / r; b = (2 * h - 0.5) / r; e = 1e-5
      printf "[{\"index\": 1, \"trackingId\": 1001, \"face\": {\"rotation\": ["
      printf "{\"t\": 0, \"pitch\": 5}, {\"t\": %.6f, \"pitch\": 5}, ", a - e
      printf "{\"t\": %.6f, \"pitch\": 5, \"yaw\": 30}, ", a + e
      printf "{\"t\": %.6f, \"pitch\": 5, \"yaw\": 30}, ", b - e
      printf "{\"t\": %.6f, \"pitch\": 5}]}}]", b + e }')
  fi
  local loop
  loop=$(awk -v h=$HALF -v r=$RATE 'BEGIN { printf "%.6f", 2 * h / r }')
  cat >"$1" <<JSON
{"rate": $RATE, "loop": $loop, "color": {"width": $2, "height": $3}, "bodies": $bodies}
JSON
}

# One "PID LABEL TICKS" line per process the demo started, the demo itself with its reaped
# children, and one per thread of VisanderComp ("VisanderComp/<thread name>").
snapshot() { # snapshot DEMO_PID
  local demo=$1 pid label stat fields task
  stat=$(cat "/proc/$demo/stat") || return 0
  fields=(${stat##*) })
  echo "$demo demo-monitor $((fields[11] + fields[12] + fields[13] + fields[14]))"
  for pid in $(ps -o pid= --ppid "$demo"); do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    fields=(${stat##*) })
    [ "${fields[0]}" != Z ] || continue  # e.g. a naming service that lost its port
    label=$(cat "/proc/$pid/comm" 2>/dev/null) || continue  # a status-loop process just ended
    if [ "$label" = rtctl ]; then
      label="rtctl-print-$(tr '\0' '\n' <"/proc/$pid/cmdline" | sed -n '/^print$/{n;p}')"
    fi
    echo "$pid $label $((fields[11] + fields[12]))"
    if [ "$label" = VisanderComp ]; then
      for task in /proc/"$pid"/task/*; do
        stat=$(cat "$task/stat" 2>/dev/null) || continue
        fields=(${stat##*) })
        echo "${task##*/} VisanderComp/$(tr ' ' '_' <"$task/comm") $((fields[11] + fields[12]))"
      done
    fi
  done
}

# % of one core per process between two snapshots: the chain's processes, their total, the
# monitors, their total, then VisanderComp's threads that took at least 0.1 % (by name and id) and
# the sum of the others.
cpu_table() { # cpu_table BEFORE AFTER SECONDS
  awk -v seconds="$3" -v ticks="$ticks" '
    FNR == NR { before[$1 " " $2] = $3; next }
    ($1 " " $2) in before {
      share = 100 * ($3 - before[$1 " " $2]) / ticks / seconds
      if ($2 ~ /\//) {
        if (share >= 0.1) printf "5 %.2f %s[%s]\n", share, $2, $1
        else { quiet += share; nquiet++ }
        next
      }
      section = ($2 ~ /^rtctl-print|^demo-monitor/) ? 3 : 1
      printf "%d %.2f %s\n", section, share, $2
      total[section + 1] += share
    }
    END {
      printf "2 %.2f chain-total\n4 %.2f monitors-total(not-the-chain)\n", total[2], total[4]
      printf "6 %.2f VisanderComp/%d-other-threads\n", quiet, nquiet
    }' "$1" "$2" | sort -k1,1n -k2,2nr | awk '{ printf "    %-40s %6.2f %%\n", $3, $2 }'
}

# CPU window: RUN/cpu-NAME-before, RUN/cpu-NAME-after and its length in RUN/cpu-NAME-seconds.
cpu_window() { # cpu_window DEMO_PID RUN NAME
  local t0 t1
  t0=$EPOCHREALTIME
  snapshot "$1" >"$2/cpu-$3-before"
  sleep "$window"
  t1=$EPOCHREALTIME
  snapshot "$1" >"$2/cpu-$3-after"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }' >"$2/cpu-$3-seconds"
}

# Runs the chain on a scene; leaves RUN/anchor (the two stamped lines) and the CPU window "demo";
# with "quiet", then stops the demo's four rtctl print monitors (which disconnect from their
# out-ports) and takes the window "quiet": the chain without anything reading its outputs.
chain_run() { # chain_run SCENE RUN DURATION [quiet]
  local scene_file=$1 run=$2 duration=$3 quiet=${4:-} demo pid
  rm -rf "$run" && mkdir -p "$run"
  "$stamp" --timeout 120 "$run/VisanderComp.out" "KinectSensor Open" "onActivated_ColorImage_set" \
    >"$run/anchor" 2>"$run/anchor.err" &
  local stamper=$!
  env -u DISPLAY BUILD_DIR="$build" "$root/scripts/demo" --no-build --duration "$duration" \
    --scene "$scene_file" --run-dir "$run" >"$run/demo.log" 2>&1 &
  demo=$!
  local deadline=$((SECONDS + 90))
  until grep -q "wired and activated" "$run/demo.log" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$demo" 2>/dev/null; then
      echo "chain_bench: the chain did not start: $(head -n 1 "$run/demo.log")" >&2
      kill -TERM "$demo" "$stamper" 2>/dev/null || true
      wait "$demo" "$stamper" 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
  sleep "$WARMUP"
  cpu_window "$demo" "$run" demo
  if [ -n "$quiet" ]; then
    for pid in $(ps -o pid=,comm= --ppid "$demo" | awk '$2 == "rtctl" { print $1 }'); do
      kill -TERM "$pid" || true
    done
    sleep 1
    cpu_window "$demo" "$run" quiet
  fi
  wait "$demo" || { echo "chain_bench: scripts/demo ended with $?; see $run" >&2; return 1; }
  if ! wait "$stamper"; then
    echo "chain_bench: no clock start in $run: $(cat "$run/anchor.err")" >&2
    return 1
  fi
}

# One line per switch: "LATENCY_MS EXPECTED"; a switch without a matching frame is left out.
latencies() { # latencies RUN
  local run=$1 start
  start=$(awk '$2 == "onActivated_ColorImage_set" { print $1 }' "$run/anchor")
  sed -n 's/^t=\([0-9.]*\) seq=[0-9]* left=\([-0-9]*\) right=\([-0-9]*\) .*/\1 \2 \3/p' \
    "$run/basesim.log" | awk -v start="$start" -v rate=$RATE -v half=$HALF -v k="$transitions" '
    { t[NR] = $1; w[NR] = $2 " " $3 }
    END {
      i = 1
      for (j = 0; j < k; j++) {
        available = start + (half * (j + 1) + 1) / rate
        expected = (j % 2 == 0) ? "0 0" : "7 11"
        while (i <= NR && t[i] < available) i++
        m = i
        while (m <= NR && w[m] != expected) m++
        # The frame must come before the next switch: else it is the shutdown zero frame.
        if (m <= NR && t[m] < available + half / rate)
          printf "%.2f %s\n", 1000 * (t[m] - available), expected
        i = m
      }
    }'
}

stats() { # stats < values: "median M  max X  min N  (n values)"
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "no values"; exit }
    med = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms  max %.1f ms  min %.1f ms  (%d switches)\n", med, v[NR], v[1], NR }'
}

rate_of() { sed -n 's/^exec_cxt\.periodic\.rate: *//p' "$root/RTC/$1/rtc.conf"; }

say "chain bench: nproc $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start, $(date -Is)"
floor=$(awk -v a="$(rate_of Visander)" -v b="$(rate_of Direction)" -v c="$(rate_of Trevolo)" \
  -v d="$(rate_of Kestro)" 'BEGIN {
    printf "%.1f ms (Visander %g Hz + Direction %g Hz + Trevolo %g Hz + KestroRTC %g Hz periods)",
      1000 * (1 / a + 1 / b + 1 / c + 1 / d), a, b, c, d }')
duration=$(awk -v k="$transitions" -v w="$window" -v u=$WARMUP -v h=$HALF -v r=$RATE 'BEGIN {
  d = (k + 1) * h / r + 1; if (u + w + 2 > d) d = u + w + 2; printf "%d", d + 0.999 }')

for size in 1920x1080 64x36; do
  scene "$out/face-$size.json" "${size%x*}" "${size#*x}" face
  scene "$out/nobody-$size.json" "${size%x*}" "${size#*x}" nobody
  : >"$out/latencies-$size"
  for r in $(seq "$runs"); do
    run=$out/face-$size-run$r
    echo "running the chain: one face, colour $size, run $r of $runs ..." >&2
    chain_run "$out/face-$size.json" "$run" "$duration"
    latencies "$run" >"$run/latencies"
    cat "$run/latencies" >>"$out/latencies-$size"
  done
  echo "running the chain: nobody, colour $size ..." >&2
  chain_run "$out/nobody-$size.json" "$out/nobody-$size-run" "$((WARMUP + 2 * window + 3))" quiet
done

say ""
say "face to wheels (frame available in the sensor -> command frame in basesim's log), $runs runs each:"
for size in 1920x1080 64x36; do
  say "  colour $size: $(cut -d' ' -f1 "$out/latencies-$size" | stats)"
  for r in $(seq "$runs"); do
    run=$out/face-$size-run$r
    bound=$(awk '{ t[NR] = $1 } END { printf "%.1f", 1000 * (t[2] - t[1]) }' "$run/anchor")
    say "    run $r: $(cut -d' ' -f1 "$run/latencies" | stats); clock start at most $bound ms earlier"
  done
done
say "  floor, sum of the execution-context periods on the way: $floor"
cpu_section() { # cpu_section RUN WINDOW TITLE
  local seconds
  seconds=$(cat "$1/cpu-$2-seconds")
  say ""
  say "CPU, % of one core over $(printf '%.1f' "$seconds") s, $3:"
  cpu_table "$1/cpu-$2-before" "$1/cpu-$2-after" "$seconds" | tee -a "$summary"
}
for size in 1920x1080 64x36; do
  cpu_section "$out/nobody-$size-run" demo "nobody in front of the sensor, colour $size"
  cpu_section "$out/nobody-$size-run" quiet \
    "nobody in front of the sensor, colour $size, the demo's rtctl print monitors stopped"
  cpu_section "$out/face-$size-run1" demo "one face, colour $size"
done
say ""
say "run directories and scenes: $out"
