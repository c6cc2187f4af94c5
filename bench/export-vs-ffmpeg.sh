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
# Usage: bench/export-vs-ffmpeg.sh BUILD_DIR PACKAGE
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR PACKAGE}"
package="${2:?usage: $0 BUILD_DIR PACKAGE}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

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
TIMEFORMAT='%R %U %S'
{ time ffmpeg -nostdin -v error -y -i "$package/recording.mov" -an -vf scale=1920:1080 -r 60 \
  -c:v libx264 -preset veryfast -b:v 16000000 -g 120 "$work/ffmpeg.mp4" 2>&1; } 2>"$work/time"
read -r real user system <"$work/time"
ffmpeg_fps="$(awk -v f="$frames" -v r="$real" 'BEGIN { printf "%.1f", f / r }')"

awk -v f="$frames" -v p="$ffmpeg_fps" -v u="$user" -v s="$system" \
  'BEGIN { printf "ffmpeg transcode: %s frames per second (%d frames), cpu %.1f ms a frame\n", p, f, (u + s) * 1000 / f }'

# The ceiling: ffmpeg re-encoding the export made without motion blur; prints its frame rate.
ceiling() {
  { time ffmpeg -nostdin -v error -y -i "$work/export-off.mp4" -an \
    -c:v libx264 -preset veryfast -b:v 16000000 -g 120 "$work/again.mp4" 2>&1; } 2>"$work/time"
  read -r real user system <"$work/time"
  exported="$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
    "$work/export-off.mp4")"
  awk -v f="$exported" -v r="$real" -v u="$user" -v s="$system" \
    'BEGIN { printf "ffmpeg re-encoding the export without blur: %.1f frames per second, cpu %.1f ms a frame\n", f / r, (u + s) * 1000 / f }' >&2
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
ratios=("$(awk -v e="${fps[off]}" -v c="$ceiling" 'BEGIN { printf "%.2f", e / c }')")
for pair in 2 3; do
  export_fps="$("$build/bench/export-bench" "$package" "$work/export-off.mp4" --destination youtube \
    --motion-blur off | sed -n 's/^frames: .*, \([0-9.]*\) frames per second.*/\1/p')"
  ceiling="$(ceiling)"
  echo "pair $pair: motion blur off export $export_fps frames per second, ceiling $ceiling"
  ratios+=("$(awk -v e="$export_fps" -v c="$ceiling" 'BEGIN { printf "%.2f", e / c }')")
done
median="$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)"
echo "motion blur off export against the ceiling (ffmpeg re-encoding it): ${ratios[*]}, median $median"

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
