#!/usr/bin/env bash
# CPU cost of leaving this application's own windows out of a display recording: own-windows-bench
# records a display where two windows of another process move and change every frame under the
# control bar, once with the bar (its picture composed from the other windows' pixmaps) and once
# with a window of the other process in the bar's place (the plain display grab), and prints both
# figures and their ratio. The X server's own CPU time is printed too when this script started it.
#
#   bench/own-windows-vs-plain.sh [SECONDS] [FPS] [BUILD]   (defaults: 10 s, 60 fps, build-test)
#
# Uses $DISPLAY when set (a window manager should run there); otherwise starts its own Xvfb at
# 1920x1080x24 with openbox and stops both at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
fps="${2:-60}"
build="${3:-$root/build-test}"
bench="$build/bench/own-windows-bench"
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/bench/support/private-xvfb.sh"
if [ -n "$xvfb_pid" ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
fi

# CPU seconds the X server has used so far (only when this script started it).
server_cpu() {
  if [ -n "$xvfb_pid" ]; then
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$xvfb_pid/stat"
  else
    echo 0
  fi
}

run() {
  local mode="$1" before after
  before="$(server_cpu)"
  "$bench" "$seconds" "$work/$mode.mov" --fps "$fps" ${2:-} >"$work/$mode.txt"
  after="$(server_cpu)"
  cat "$work/$mode.txt"
  if [ -n "$xvfb_pid" ]; then
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "X server cpu seconds per recorded second: %.3f\n", (a - b) / s }' |
      tee -a "$work/$mode.txt"
  fi
}

echo "== own windows left out: ${seconds} s at ${fps} fps on ${DISPLAY}"
run composed
echo "== plain display grab, a foreign window in the bar's place"
run plain --plain

cpu() { awk -F': ' "/^$2/ {print \$2}" "$work/$1.txt"; }
echo "== ratio (left out / plain), CPU per recorded second: $(awk -v a="$(cpu composed 'cpu seconds')" -v b="$(cpu plain 'cpu seconds')" 'BEGIN { printf "%.3f", a / b }')"
if [ -n "$xvfb_pid" ]; then
  echo "== ratio (left out / plain), X server CPU per recorded second: $(awk -v a="$(cpu composed 'X server')" -v b="$(cpu plain 'X server')" 'BEGIN { printf "%.3f", a / b }')"
fi
