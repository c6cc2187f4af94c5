#!/usr/bin/env bash
# CPU cost of recording the X display: capture-bench against `ffmpeg -f x11grab` with the same
# encoder settings (libx264 ultrafast, the recording's bit rate, a key frame every second, no
# B-frames, BT.709 tags, 4:2:0) on the same screen with the same animated window.
#
#   bench/capture-vs-ffmpeg.sh [SECONDS] [FPS] [BUILD]   (defaults: 20 s, 60 fps, build-test)
#
# Uses $DISPLAY when set; otherwise starts its own Xvfb at 1920x1080x24 and stops it at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
fps="${2:-60}"
build="${3:-$root/build-test}"
bench="$build/bench/capture-bench"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/bench/support/private-xvfb.sh"
size="$(xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2}' || true)"
size="${size:-1920x1080}"
width="${size%x*}"
height="${size#*x}"
# The recording's bit rate: 0.1 bit per pixel per frame (rates above 60 at half weight), at least 4 Mbit/s.
bitrate="$(awk -v w="$width" -v h="$height" -v r="$fps" 'BEGIN {
  e = r <= 60 ? r : 60 + ((r < 240 ? r : 240) - 60) / 2; b = int(w * h * e * 0.1); if (b < 4000000) b = 4000000; print b }')"

echo "== capture-bench: ${seconds} s at ${fps} fps on ${DISPLAY} (${width}x${height})"
ours="$("$bench" "$seconds" "$work/ours.mov" --fps "$fps")"
echo "$ours"
our_cpu="$(echo "$ours" | awk -F': ' '/cpu seconds per recorded second/ {print $2}')"
our_frames="$(echo "$ours" | awk '/frames written:/ {print $3}')"

echo "== ffmpeg -f x11grab, same encoder settings"
"$bench" --animate "$((seconds + 4))" --fps "$fps" &
animator=$!
sleep 0.7
/usr/bin/time -f "%U %S" -o "$work/ffmpeg.time" \
  ffmpeg -nostdin -hide_banner -loglevel error -progress "$work/ffmpeg.progress" -y -f x11grab -draw_mouse 0 -framerate "$fps" \
    -video_size "${width}x${height}" -i "${DISPLAY}+0,0" -t "$seconds" \
    -c:v libx264 -preset ultrafast -b:v "$bitrate" -g "$fps" -bf 0 -pix_fmt yuv420p -sws_flags bicubic -vf scale=out_color_matrix=bt709 \
    -color_primaries bt709 -color_trc bt709 -colorspace bt709 -an "$work/ffmpeg.mov"
wait "$animator" || true
ffmpeg_cpu="$(awk -v s="$seconds" '{ printf "%.3f", ($1 + $2) / s }' "$work/ffmpeg.time")"
ffmpeg_frames="$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$work/ffmpeg.mov")"
echo "cpu seconds per recorded second: $ffmpeg_cpu"
echo "frames written: $ffmpeg_frames"
# At a constant rate a tick whose picture came late repeats the picture before (a changed picture
# lost); two pictures within one tick lose one of them.
ffmpeg_dup="$(awk -F= '/^dup_frames=/ {v = $2} END {print v + 0}' "$work/ffmpeg.progress")"
ffmpeg_drop="$(awk -F= '/^drop_frames=/ {v = $2} END {print v + 0}' "$work/ffmpeg.progress")"
echo "ticks repeating the picture before (duplicated): $ffmpeg_dup; pictures dropped: $ffmpeg_drop"
echo "distinct pictures written: $((ffmpeg_frames - ffmpeg_dup))"
"$bench" --steps "$work/ffmpeg.mov"
echo "== capture-bench's movie read the same way"
"$bench" --steps "$work/ours.mov"

echo "== ratio (capture-bench / ffmpeg), CPU per recorded second: $(awk -v a="$our_cpu" -v b="$ffmpeg_cpu" 'BEGIN { printf "%.3f", a / b }')"
echo "== ratio (capture-bench / ffmpeg), CPU per frame written:    $(awk -v a="$our_cpu" -v b="$ffmpeg_cpu" -v fa="$our_frames" -v fb="$ffmpeg_frames" 'BEGIN { printf "%.3f", (a / fa) / (b / fb) }')"
