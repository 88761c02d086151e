#!/usr/bin/env bash
# End-to-end run of the chain through scripts/demo, checked from basesim's frame log and the pose.
#   chain_test.sh trevolo|motion BUILD_DIR RUN_DIR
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
  wait_until 10 "the joystick command" bash -c "[ \"\$(sed -n 's/.* left=\([-0-9]*\) right=\([-0-9]*\) .*/\1 \2/p' '$run/basesim.log' | tail -n 1)\" = '11 11' ]"
  kill -TERM "$demo"
  wait "$demo" || true
  trap - EXIT
  [ "$(last_frame)" = "0 0" ] || fail "the last frame was $(last_frame), not the zero frame"
  ;;
*)
  echo "usage: chain_test.sh trevolo|motion BUILD_DIR RUN_DIR" >&2
  exit 2
  ;;
esac
echo "PASS: $mode chain"
