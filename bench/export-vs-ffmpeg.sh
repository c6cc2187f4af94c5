#!/usr/bin/env bash
# Exports a package at 1920x1080 60 fps H.264 through export-bench and, in the same run, a plain
# ffmpeg transcode of the same recording (decode, scale to 1920x1080, libx264 with the exporter's
# preset "veryfast" and bit rate 16 Mbit/s), then prints both frame rates and their ratio.
# Usage: bench/export-vs-ffmpeg.sh BUILD_DIR PACKAGE
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR PACKAGE}"
package="${2:?usage: $0 BUILD_DIR PACKAGE}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

export_output="$("$build/bench/export-bench" "$package" "$work/export.mp4" --destination youtube)"
echo "$export_output"
export_fps="$(sed -n 's/^frames: .*, \([0-9.]*\) frames per second.*/\1/p' <<<"$export_output")"

frames="$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
  "$package/recording.mov")"
start="$(date +%s.%N)"
ffmpeg -nostdin -v error -y -i "$package/recording.mov" -an -vf scale=1920:1080 -r 60 \
  -c:v libx264 -preset veryfast -b:v 16000000 -g 120 "$work/ffmpeg.mp4"
end="$(date +%s.%N)"
ffmpeg_fps="$(awk -v f="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", f / (b - a) }')"

echo "export: $export_fps frames per second"
echo "ffmpeg transcode: $ffmpeg_fps frames per second ($frames frames)"
awk -v e="$export_fps" -v f="$ffmpeg_fps" 'BEGIN { printf "ratio (export / ffmpeg): %.2f\n", e / f }'
