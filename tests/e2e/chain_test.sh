#!/usr/bin/env bash
# End-to-end run of the chain through scripts/demo, checked from basesim's frame log and the pose.
#   chain_test.sh trevolo|motion|rewire BUILD_DIR RUN_DIR
set -euo pipefail
mode=$1 build=$2 run=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rtctl=$build/tools/rtctl/rtctl
rm -rf "$run"
mkdir -p "$run"

fail() { echo "FAIL: $*" >&2; echo "--- run directory $run" >&2; tail -n 5 "$run"/*.err >&2 || true; exit 1; }

# "L R" of every frame basesim received, in order.
frames() { sed -n 's/.* left=\([-0-9]*\) right=\([-0-9]*\) .*/\1 \2/p' "$run/basesim.log"; }
last_frame() { frames | tail -n 1; }
# Consecutive equal lines collapsed into one, joined by "|".
runs() { uniq | paste -sd '|'; }
wait_until() { # wait_until SECONDS WHAT COMMAND...
  local deadline=$((SECONDS + $1)) what=$2; shift 2
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what (last frame: $(last_frame))"
    sleep 0.1
  done
}
last_frame_is() { [ "$(last_frame)" = "$1" ]; }

case "$mode" in
trevolo)
  # The scene looks straight, left, straight, up, straight, down, straight, right, straight. Its
  # clock starts when the face tracker is activated, at the end of the wiring; the run lasts until
  # well into the last straight phase (from 16.6 s on).
  BUILD_DIR=$build "$root/scripts/demo" --no-build --duration 20 --scene "$here/turns.json" \
    --run-dir "$run" >"$run/demo.log" 2>&1 || fail "scripts/demo ended with $?"
  go="7 11" zero="0 0"
  # Left and right stop the base; straight, up and down drive it; deactivation's zero frame is last.
  wheel_runs=$(frames | runs)
  wheel_runs=${wheel_runs#"$zero|"}
  [ "$wheel_runs" = "$go|$zero|$go|$zero|$go|$zero" ] || fail "wheel commands were $wheel_runs"
  codes=$(uniq "$run/direction.samples" | paste -sd ' ')
  [[ " $codes " =~ \ 2\ .*\ 0\ .*\ 1\ .*\ 3\  ]] || fail "direction codes were $codes"
  x=$(tail -n 1 "$run/pose.samples" | cut -d' ' -f1)
  awk -v x="$x" 'BEGIN { exit !(x > 0.3) }' || fail "the pose did not move forward: x=$x"
  ;;
motion)
  BUILD_DIR=$build "$root/scripts/demo" --no-build --motion --scene "$here/straight.json" \
    --run-dir "$run" >"$run/demo.log" 2>&1 &
  demo=$!
  trap 'kill -TERM $demo 2>/dev/null || true' EXIT
  wait_until 90 "the chain to be wired" grep -q "wired and activated" "$run/demo.log"
  ns=$(cat "$run/nameserver")
  inject() { "$rtctl" -n "$ns" inject "$@" >/dev/null; }
  # The face looks straight: the direction rule drives straight ahead.
  wait_until 20 "the direction command" last_frame_is "9 9"
  inject Motion0:LRF "0.02 0 0"
  wait_until 10 "the range sensor's stop" last_frame_is "0 0"
  inject Motion0:LRF "0 0 0"
  wait_until 10 "the direction command again" last_frame_is "9 9"
  inject Motion0:Joystick "0.4 0 0"
  wait_until 10 "the joystick command" last_frame_is "11 11"
  kill -TERM "$demo"
  wait "$demo" || true
  trap - EXIT
  [ "$(last_frame)" = "0 0" ] || fail "the last frame was $(last_frame), not the zero frame"
  ;;
rewire)
  # scripts/wire run again keeps one connection per pair; after Azimorex is killed and started
  # again, it restores the chain around the new one.
  BUILD_DIR=$build "$root/scripts/demo" --no-build --scene "$here/straight.json" \
    --run-dir "$run" >"$run/demo.log" 2>&1 &
  demo=$!
  trap 'kill -TERM $demo 2>/dev/null || true' EXIT
  wait_until 90 "the chain to be wired" grep -q "wired and activated" "$run/demo.log"
  ns=$(cat "$run/nameserver")
  ctl() { "$rtctl" -n "$ns" "$@"; }
  pairs=("Visander0 -> Direction0.Face_Angle" "Direction0 -> Trevolo0.Direction" "Trevolo0 -> KestroRTC0.refVel")
  one_each() {
    local pair
    for pair in "${pairs[@]}"; do
      [ "$(ctl cat "${pair%% *}" | grep -c -- "-> ${pair#*-> }$")" = 1 ] || return 1
    done
  }
  "$root/scripts/wire" -n "$ns" --rtctl "$rtctl" >>"$run/demo.log" 2>&1 || fail "wire run again failed"
  one_each || fail "connections after wiring twice: $(ctl cat Visander0 Direction0 Trevolo0 2>&1)"
  azimorex=$(pgrep -P "$demo" -f "$build/RTC/Direction/Azimorex")
  kill -KILL "$azimorex"
  (cd "$root/RTC/Direction" && exec "$build/RTC/Direction/Azimorex" -o "corba.nameservers: $ns") \
    >"$run/Azimorex-again.out" 2>"$run/Azimorex-again.err" </dev/null &
  again=$!
  trap 'kill -TERM $again $demo 2>/dev/null || true' EXIT
  state_is() { [ "$(ctl state "$1" 2>/dev/null)" = "$2" ]; }
  wait_until 60 "the new Azimorex" state_is Direction0 Inactive
  "$root/scripts/wire" -n "$ns" --rtctl "$rtctl" >>"$run/demo.log" 2>&1 || fail "wire after the restart failed"
  wait_until 20 "one connection per pair" one_each
  codes=$(timeout 60 "$rtctl" -n "$ns" print Trevolo0:refVel --count 5 >/dev/null &&
          timeout 60 "$rtctl" -n "$ns" print Direction0:Direction --count 5 | paste -sd ' ')
  [[ "$codes" =~ ^-?[0-9]+( -?[0-9]+){4}$ ]] || fail "direction codes after the restart: '$codes'"
  kill -TERM "$again" "$demo"
  wait "$again" "$demo" || true
  trap - EXIT
  ;;
*)
  echo "usage: chain_test.sh trevolo|motion|rewire BUILD_DIR RUN_DIR" >&2
  exit 2
  ;;
esac
echo "PASS: $mode chain"
