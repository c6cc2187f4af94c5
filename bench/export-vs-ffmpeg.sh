#!/usr/bin/env bash
# Exports a package at 1920x1080 60 fps H.264 through export-bench three times, with the motion
# blur off, at the default style's amount and at full strength, and, in the same run, makes one
# plain ffmpeg transcode of the same recording (decode, scale to 1920x1080, libx264 with the
# exporter's preset "veryfast" and bit rate 16 Mbit/s); then prints each export's frame rate, CPU
# time and peak memory, the transcode's, and the three ratios.
# The transcode encodes a recording that barely changes; an export's frames change all over (the
# moving background and camera), which costs the encoder far more per frame. So the script also
# re-encodes the export made without motion blur with the same ffmpeg settings: that frame rate is
# what encoding alone reaches on the export's own pictures, a ceiling for any export of them.
# The export without blur and the ceiling then run twice more, back to back, and the median of the
# three ratios is printed.
# Last, the ceiling runs twice more with the recording decoded beside it (two decoding threads, as
# the export has, paced to the ceiling's frame rate), each after a plain ceiling run: how far the
# decoding that every export of the recording does, and the ceiling does not, brings the ceiling
# down on this machine, i.e. the ratio an export whose rendering cost nothing would reach.
# One export runs first and is not counted: on a virtual machine whose host takes back the memory
# its guest leaves unused, the first run after a pause paid for every page it touched afresh (1 to
# 2.5 ms a MB here, 15-20 % of an export), while the ffmpeg runs, coming after the exports, did not.
# The export with the default blur and the transcode also run twice more back to back, and the
# median of their three ratios is printed; every ffmpeg run prints its peak memory.
# With --busy, the whole measurement runs under load: ROUNDS times (3 unless given) with 0, 2 and 4
# busy processes beside it (each keeping one core busy, inheriting the script's processor affinity,
# started before the measurement and killed after it, on exit or interrupt, and ending by themselves
# after 30 minutes), the loads in turns; then each load's medians over the rounds.
# Usage: bench/export-vs-ffmpeg.sh BUILD_DIR PACKAGE [--busy [ROUNDS]]
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR PACKAGE [--busy [ROUNDS]]}"
package="${2:?usage: $0 BUILD_DIR PACKAGE [--busy [ROUNDS]]}"
work="$(mktemp -d)"
busy=()
stop_busy() {
  if ((${#busy[@]})); then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  busy=()
}
# Ends process $1 and every process it started.
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
measuring=""
trap 'stop_busy; rm -rf "$work"' EXIT
# An interrupt ends the measurement under way at once, not after it: it runs in the background
# while the script waits for it, and a wait gives way to the trap.
trap 'stop_busy; if [[ -n "$measuring" ]]; then kill_tree "$measuring"; fi; exit 130' INT TERM

# Starts $1 processes that each keep one core busy for at most 30 minutes.
start_busy() {
  local i
  for ((i = 0; i < $1; i++)); do
    bash -c 'end=$((SECONDS + 1800)); while ((SECONDS < end)); do :; done' &
    busy+=($!)
  done
}

# Runs a command under `time`, with its peak memory: prints "REAL USER SYSTEM MAXKB" to $work/time.
timed() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@"
}

# Two more pairs, back to back, of the export with motion blur $1 and the reference $2 (ceiling or
# transcode, which print their frame rate), after the first pair's ratio $3; then "$4: " with every
# ratio and their median.
more_pairs() {
  local blur="$1" reference="$2" label="$4" pair rate reference_rate median
  local ratios=("$3")
  for pair in 2 3; do
    rate="$("$build/bench/export-bench" "$package" "$work/export-$blur.mp4" --destination youtube \
      --motion-blur "$blur" | sed -n 's/^frames: .*, \([0-9.]*\) frames per second.*/\1/p')"
    reference_rate="$("$reference")"
    echo "pair $pair: motion blur $blur export $rate frames per second, $reference $reference_rate"
    ratios+=("$(awk -v e="$rate" -v c="$reference_rate" 'BEGIN { printf "%.2f", e / c }')")
  done
  median="$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)"
  echo "$label: ${ratios[*]}, median $median"
}

measure() {

blurs=(off default full)
declare -A fps
warmup="$("$build/bench/export-bench" "$package" "$work/warm-up.mp4" --destination youtube --motion-blur off |
  sed -n 's/^frames: .*, \([0-9.]*\) frames per second.*/\1/p')"
echo "warm-up export, not counted: $warmup frames per second"
rm -f "$work/warm-up.mp4"
for blur in "${blurs[@]}"; do
  output="$("$build/bench/export-bench" "$package" "$work/export-$blur.mp4" --destination youtube \
    --motion-blur "$blur" | grep -v '^progress')"
  echo "$output"
  fps[$blur]="$(sed -n 's/^frames: .*, \([0-9.]*\) frames per second.*/\1/p' <<<"$output")"
done

frames="$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
  "$package/recording.mov")"
# The plain transcode of the recording; prints its frame rate.
transcode() {
  timed ffmpeg -nostdin -v error -y -i "$package/recording.mov" -an -vf scale=1920:1080 -r 60 \
    -c:v libx264 -preset veryfast -b:v 16000000 -g 120 "$work/ffmpeg.mp4"
  read -r real user system maxkb <"$work/time"
  awk -v f="$frames" -v r="$real" -v u="$user" -v s="$system" -v m="$maxkb" \
    'BEGIN { printf "ffmpeg transcode: %.1f frames per second (%d frames), cpu %.1f ms a frame, peak memory %.1f MiB\n", f / r, f, (u + s) * 1000 / f, m / 1024 }' >&2
  awk -v f="$frames" -v r="$real" 'BEGIN { printf "%.1f", f / r }'
}
ffmpeg_fps="$(transcode)"

# The ceiling: ffmpeg re-encoding the export made without motion blur; prints its frame rate.
ceiling() {
  timed ffmpeg -nostdin -v error -y -i "$work/export-off.mp4" -an \
    -c:v libx264 -preset veryfast -b:v 16000000 -g 120 "$work/again.mp4"
  read -r real user system maxkb <"$work/time"
  exported="$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
    "$work/export-off.mp4")"
  awk -v f="$exported" -v r="$real" -v u="$user" -v s="$system" -v m="$maxkb" \
    'BEGIN { printf "ffmpeg re-encoding the export without blur: %.1f frames per second, cpu %.1f ms a frame, peak memory %.1f MiB\n", f / r, (u + s) * 1000 / f, m / 1024 }' >&2
  awk -v f="$exported" -v r="$real" 'BEGIN { printf "%.1f", f / r }'
}
ceiling="$(ceiling)"
for blur in "${blurs[@]}"; do
  awk -v b="$blur" -v e="${fps[$blur]}" -v f="$ffmpeg_fps" \
    'BEGIN { printf "motion blur %-7s export %6.1f frames per second, ratio (export / ffmpeg): %.2f\n", b, e, e / f }'
done
# The export and its ceiling run some twenty seconds apart, on a machine whose speed drifts by up to
# 15 % from one run to the next: two more pairs of them run back to back, and the median of the
# three ratios is the figure.
more_pairs off ceiling "$(awk -v e="${fps[off]}" -v c="$ceiling" 'BEGIN { printf "%.2f", e / c }')" \
  "motion blur off export against the ceiling (ffmpeg re-encoding it)"
# The same for the default blur against the transcode.
more_pairs default transcode "$(awk -v e="${fps[default]}" -v f="$ffmpeg_fps" 'BEGIN { printf "%.2f", e / f }')" \
  "motion blur default export against the transcode"

# The ceiling with the recording decoded beside it at the ceiling's pace; prints its frame rate.
recording_rate="$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 \
  "$package/recording.mov" | awk -F/ '{ printf "%f", ($2 > 0 ? $1 / $2 : $1) }')"
beside=()
for pair in 1 2; do
  plain="$(ceiling)"
  pace="$(awk -v c="$plain" -v r="$recording_rate" 'BEGIN { printf "%.3f", (r > 0 ? c / r : 1) }')"
  ffmpeg -nostdin -v error -readrate "$pace" -threads 2 -i "$package/recording.mov" -an -f null - &
  decoder=$!
  decoded="$(ceiling)"
  kill "$decoder" 2>/dev/null || true
  wait "$decoder" 2>/dev/null || true
  echo "ceiling $plain frames per second alone, $decoded with the recording decoded beside it"
  beside+=("$(awk -v d="$decoded" -v c="$plain" 'BEGIN { printf "%.2f", d / c }')")
done
echo "ceiling with the recording decoded beside it, against the ceiling alone: ${beside[*]}"
}

if [[ "${3:-}" != --busy ]]; then
  measure
  exit 0
fi
rounds="${4:-3}"
loads=(0 2 4)
for ((round = 1; round <= rounds; round++)); do
  order=("${loads[@]}")
  # Every other round takes the loads the other way round, so a drift weighs on each alike.
  ((round % 2)) || order=(4 2 0)
  for load in "${order[@]}"; do
    echo "== round $round, $load busy processes =="
    start_busy "$load"
    (measure 2>&1 | tee "$work/round-$round-load-$load.txt") &
    measuring=$!
    wait "$measuring"
    measuring=""
    stop_busy
  done
done
# The median of one figure over the rounds: $1 the load, $2 a sed expression printing the figure.
over_rounds() {
  local values
  values="$(for ((round = 1; round <= rounds; round++)); do sed -n "$2" "$work/round-$round-load-$1.txt"; done)"
  printf '%s, median %s\n' "$(echo $values)" \
    "$(printf '%s\n' $values | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')"
}
for load in "${loads[@]}"; do
  echo "-- $load busy processes, $rounds rounds --"
  echo "blur off against the ceiling (median of each round's pairs): $(over_rounds "$load" 's/^motion blur off export against the ceiling.*median \([0-9.]*\)$/\1/p')"
  echo "default blur against the transcode (median of each round's pairs): $(over_rounds "$load" 's/^motion blur default export against the transcode.*median \([0-9.]*\)$/\1/p')"
  echo "export peak memory, blur off, MiB: $(over_rounds "$load" '/^peak memory/{s/^peak memory: \([0-9.]*\) MiB/\1/p;q}')"
  echo "ffmpeg transcode peak memory, every run, MiB: $(over_rounds "$load" 's/^ffmpeg transcode: .*peak memory \([0-9.]*\) MiB$/\1/p')"
done
